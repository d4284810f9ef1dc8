// Texts fitted to their box: paths shortened in their folders with the file name whole, and a
// list's line in a smaller font before anything is left out.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include "support/InProcess.h"
#include "ui/FittedText.h"

namespace {

// The size is set in pixels and not in points, so it does not depend on the screen's density.
// Three quarters of 11 is 8.25, which gives the smallest size of 8 expected further down.
QFont ListFont() {
    QFont font;
    font.setPixelSize(11);
    return font;
}

// Rooms are given as the width of some text in the same font, so the tests hold with whatever font
// the host provides and no pixel count is written down.
int Width(const QString& text, const QFont& font = ListFont()) {
    return QFontMetrics(font).horizontalAdvance(text);
}

TEST(FittedPath, FoldersGiveWayNearestTheFileNameFirstAndTheFileNameStaysWhole) {
    uitest::EnsureInProcessApplication();
    const QFontMetrics metrics(ListFont());
    const QString ring = QStringLiteral("\\windows\\rings\\Chime Ring.wav");
    const QString deep = QStringLiteral("\\My Documents\\Sounds\\Rings\\Chime Ring.wav");
    struct Case {
        const char* why;
        QString text;
        QString room;  // the text whose width the room has, with "|" for an ellipsis
        QString shown;
    };
    // A room of the width of "\windows\|\Chime Ring.wav" makes "rings" give way and keeps
    // "windows". In the deeper path one ellipsis stands for both "Sounds" and "Rings" when the two
    // have to go.
    const Case cases[] = {
        {"a path that fits", ring, ring, ring},
        {"the folder next to the file name goes first", ring,
         QStringLiteral("\\windows\\|\\Chime Ring.wav"),
         QStringLiteral("\\windows\\|\\Chime Ring.wav")},
        {"then the next", deep, QStringLiteral("\\My Documents\\|\\Chime Ring.wav"),
         QStringLiteral("\\My Documents\\|\\Chime Ring.wav")},
        {"as many as need to", deep, QStringLiteral("\\My Documents\\Sounds\\|\\Chime Ring.wav"),
         QStringLiteral("\\My Documents\\Sounds\\|\\Chime Ring.wav")},
        {"every folder gone", ring, QStringLiteral("\\|\\Chime Ring.wav"),
         QStringLiteral("\\|\\Chime Ring.wav")},
        {"the file name whole even where it does not fit", ring, QStringLiteral("Chime"),
         QStringLiteral("|\\Chime Ring.wav")},
        {"a text without a backslash is no path", QStringLiteral("Increasing Ring And Vibrate"),
         QStringLiteral("Increasing"), QStringLiteral("Increasing Ring And Vibrate")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Copies are needed because the table is constant; "|" keeps it readable and becomes the
        // single character U+2026 here.
        QString room = c.room, shown = c.shown;
        room.replace(u'|', QChar(0x2026));
        shown.replace(u'|', QChar(0x2026));
        // The room is in most cases exactly as wide as the expected text, so a text that just
        // fills its room must count as fitting.
        EXPECT_EQ(ui::FittedPath(metrics, c.text, Width(room)), shown);
    }
}

TEST(FitLine, ASmallerFontComesFirstAndAnEllipsisOnlyBelowThreeQuartersOfTheSize) {
    uitest::EnsureInProcessApplication();
    const QString status = QStringLiteral("Out of office");
    const QString ring = QStringLiteral("\\windows\\rings\\Chime Ring.wav");
    QFont nine = ListFont();
    nine.setPixelSize(9);
    QFont smallest = ListFont();
    smallest.setPixelSize(8);

    // With room for the text at full size nothing may change, neither the text nor the 11 pixels.
    const ui::FittedLine fits = ui::FitLine(ListFont(), status, Width(status));
    EXPECT_EQ(fits.text, status);
    EXPECT_EQ(fits.font.pixelSize(), 11);

    // The room is what the text needs at 9 pixels, less than at 11. Size 8 is accepted as well as
    // 9, but going lower or cutting the text is not.
    const ui::FittedLine smaller = ui::FitLine(ListFont(), status, Width(status, nine));
    EXPECT_EQ(smaller.text, status) << "whole, in a smaller font";
    EXPECT_LE(smaller.font.pixelSize(), 9);
    EXPECT_GE(smaller.font.pixelSize(), 8);

    // Half the width at the smallest size cannot hold the text in any permitted font, so this is
    // the case where characters are left out.
    const ui::FittedLine cut = ui::FitLine(ListFont(), status, Width(status, smallest) / 2);
    EXPECT_EQ(cut.font.pixelSize(), 8) << "never below three quarters of the size";
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();

    // The room fits the path without its "rings" folder at full size. A line that shrank its font
    // first would fail the size check that follows.
    const ui::FittedLine path = ui::FitLine(
        ListFont(), ring,
        Width(QStringLiteral("\\windows\\") + QChar(0x2026) + QStringLiteral("\\Chime Ring.wav")));
    EXPECT_EQ(path.font.pixelSize(), 11) << "folders give way before the font gets smaller";
    EXPECT_EQ(path.text,
              QStringLiteral("\\windows\\") + QChar(0x2026) + QStringLiteral("\\Chime Ring.wav"));
    // This room is too narrow for the whole file name even at 8 pixels. The text has to be cut
    // inside the name then, and the ".wav" at its end must survive.
    const ui::FittedLine name =
        ui::FitLine(ListFont(), ring, Width(QStringLiteral("Chime Ring"), smallest));
    EXPECT_TRUE(name.text.endsWith(QStringLiteral(".wav"))) << "a path keeps its extension";
}

}  // namespace
