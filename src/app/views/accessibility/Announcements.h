#pragma once

#include <functional>

class QAccessibleEvent;

// What the app tells assistive technologies as it happens (a card's state changed, the chart's
// read-out moved). Widgets announce through here; it knows none of them.
namespace nbr::Announcements {

// Sends an event to assistive technologies (when one is listening) and to the observer, if set:
// tests watch what the app announces even where no accessibility bridge runs.
void announce(QAccessibleEvent *event);
void setObserver(std::function<void(QAccessibleEvent *)> observer);

} // namespace nbr::Announcements
