#include "views/style/Palettes.h"

#include "views/style/IndicatorStyle.h"

#include <QApplication>

namespace nbr::Palettes {

namespace {
struct Colours {
    QColor window, base, alternateBase, text, button, highlight, highlightedText, link, toolTip, placeholder,
        disabledText, light, midlight, mid, dark, shadow;
};

QPalette made(const Colours &c)
{
    QPalette palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, c.window);
        palette.setColor(group, QPalette::WindowText, off ? c.disabledText : c.text);
        palette.setColor(group, QPalette::Base, c.base);
        palette.setColor(group, QPalette::AlternateBase, c.alternateBase);
        palette.setColor(group, QPalette::Text, off ? c.disabledText : c.text);
        palette.setColor(group, QPalette::Button, c.button);
        palette.setColor(group, QPalette::ButtonText, off ? c.disabledText : c.text);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Highlight, off ? c.mid : c.highlight);
        palette.setColor(group, QPalette::HighlightedText, c.highlightedText);
        palette.setColor(group, QPalette::Link, c.link);
        palette.setColor(group, QPalette::LinkVisited, c.link);
        palette.setColor(group, QPalette::ToolTipBase, c.toolTip);
        palette.setColor(group, QPalette::ToolTipText, c.text);
        palette.setColor(group, QPalette::PlaceholderText, c.placeholder);
        palette.setColor(group, QPalette::Light, c.light);
        palette.setColor(group, QPalette::Midlight, c.midlight);
        palette.setColor(group, QPalette::Mid, c.mid);
        palette.setColor(group, QPalette::Dark, c.dark);
        palette.setColor(group, QPalette::Shadow, c.shadow);
    }
    return palette;
}
} // namespace

QPalette light()
{
    return made({QColor(0xef, 0xef, 0xef), Qt::white, QColor(0xf7, 0xf7, 0xf7), Qt::black, QColor(0xef, 0xef, 0xef),
        QColor(0x30, 0x8c, 0xc6), Qt::white, QColor(0x00, 0x66, 0xcc), QColor(0xff, 0xff, 0xdc),
        QColor(0x80, 0x80, 0x80), QColor(0xa0, 0xa0, 0xa0), Qt::white, QColor(0xca, 0xca, 0xca),
        QColor(0xb8, 0xb8, 0xb8), QColor(0x9f, 0x9f, 0x9f), QColor(0x76, 0x76, 0x76)});
}

QPalette dark()
{
    // Greys a little apart, so cards stand off the window and fields off the cards; blue and
    // text bright enough on them.
    return made({QColor(0x20, 0x21, 0x24), QColor(0x2a, 0x2b, 0x2f), QColor(0x31, 0x32, 0x36), QColor(0xe8, 0xea, 0xed),
        QColor(0x35, 0x36, 0x3a), QColor(0x0a, 0x84, 0xff), Qt::white, QColor(0x8a, 0xb4, 0xf8),
        QColor(0x3c, 0x40, 0x43), QColor(0x9a, 0xa0, 0xa6), QColor(0x6f, 0x73, 0x78), QColor(0x4a, 0x4c, 0x50),
        QColor(0x3d, 0x3f, 0x43), QColor(0x2c, 0x2d, 0x30), QColor(0x18, 0x19, 0x1b), QColor(0x0c, 0x0c, 0x0d)});
}

void apply(bool dark)
{
    // Fusion paints from the palette alone; a platform style may not.
    if (!qobject_cast<IndicatorStyle *>(QApplication::style()))
        QApplication::setStyle(new IndicatorStyle);
    QApplication::setPalette(dark ? Palettes::dark() : Palettes::light());
}

} // namespace nbr::Palettes
