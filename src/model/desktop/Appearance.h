#pragma once

#include "values/RawValue.h"

#include <QObject>
#include <QPointer>
#include <QSettings>

#include <memory>

namespace nbr {

class ColorSchemePreference;

// Light or dark, as the user chose it in the settings, or as the desktop prefers.
enum class AppearanceChoice { system, light, dark };

template <> struct RawValues<AppearanceChoice> {
    static constexpr std::array<const char *, 3> texts{"system", "light", "dark"};
};

// The appearance chosen (kept in the settings unless a one-off run says otherwise) and whether
// that makes the app dark now.
class AppearanceModel : public QObject
{
    Q_OBJECT
public:
    // `desktop` is followed for the system choice; without it, system means light.
    AppearanceModel(std::shared_ptr<QSettings> settings, ColorSchemePreference *desktop, QObject *parent = nullptr);

    AppearanceChoice choice() const { return m_choice; }
    // `remember`: kept in the settings for the next launch (not for a one-off picture).
    void setChoice(AppearanceChoice choice, bool remember = true);
    bool isDark() const;

Q_SIGNALS:
    void choiceChanged();
    // Light turned dark or back.
    void darkChanged();

private:
    std::shared_ptr<QSettings> m_settings;
    QPointer<ColorSchemePreference> m_desktop;
    AppearanceChoice m_choice = AppearanceChoice::system;
    bool m_dark = false;
    void update();
};

} // namespace nbr
