#pragma once

namespace nbr::Accessibility {

// Gives the custom-drawn widgets their roles for assistive technologies: a card is a group named
// by its title and described by its summary, a chart is a chart whose value is the hover
// read-out, a spinner is an animation. Safe to call any number of times; the main window calls it.
// It knows those widgets; they know nothing of it (they announce through Announcements).
void install();

} // namespace nbr::Accessibility
