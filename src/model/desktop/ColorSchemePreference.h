#pragma once

#include <QDBusVariant>
#include <QObject>

namespace nbr {

// The desktop's light or dark preference, as the freedesktop settings portal reports it on the
// session bus (org.freedesktop.appearance color-scheme), followed as the user changes it. Without
// a portal there is no preference, and the log says why once.
class ColorSchemePreference : public QObject
{
    Q_OBJECT
public:
    enum class Scheme { noPreference, dark, light };

    explicit ColorSchemePreference(QObject *parent = nullptr);

    Scheme scheme() const { return m_scheme; }
    // What the portal's number means (0 none, 1 dark, 2 light; anything else none).
    static Scheme fromPortalValue(uint value);

Q_SIGNALS:
    void schemeChanged();

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void setScheme(Scheme scheme);

    Scheme m_scheme = Scheme::noPreference;
};

} // namespace nbr
