#include "desktop/Appearance.h"

#include "desktop/ColorSchemePreference.h"

namespace nbr {

namespace {
const QString appearanceKey = QStringLiteral("appearance");
} // namespace

AppearanceModel::AppearanceModel(std::shared_ptr<QSettings> settings, ColorSchemePreference *desktop, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_desktop(desktop)
{
    if (m_settings) {
        if (const auto kept = fromRawValue<AppearanceChoice>(m_settings->value(appearanceKey).toString()))
            m_choice = *kept;
    }
    if (m_desktop)
        connect(m_desktop, &ColorSchemePreference::schemeChanged, this, &AppearanceModel::update);
    m_dark = isDark();
}

bool AppearanceModel::isDark() const
{
    switch (m_choice) {
    case AppearanceChoice::light:
        return false;
    case AppearanceChoice::dark:
        return true;
    case AppearanceChoice::system:
        break;
    }
    return m_desktop && m_desktop->scheme() == ColorSchemePreference::Scheme::dark;
}

void AppearanceModel::setChoice(AppearanceChoice choice, bool remember)
{
    if (remember && m_settings)
        m_settings->setValue(appearanceKey, rawValue(choice));
    if (choice == m_choice)
        return;
    m_choice = choice;
    Q_EMIT choiceChanged();
    update();
}

void AppearanceModel::update()
{
    const bool dark = isDark();
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
}

} // namespace nbr
