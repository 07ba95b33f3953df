#include "views/window/DetailPage.h"

namespace nbr {

DetailPage::~DetailPage() = default;

} // namespace nbr
