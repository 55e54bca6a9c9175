// README's pictures of the window (docs/*.png) and the window they show: each picture carries
// the list of the controls it was taken of (scripts/screenshot.sh writes it), which must be the
// live window's, so that a changed window cannot leave the pictures stale unnoticed.

#include <gmock/gmock.h>

#include <QImage>
#include <QLabel>

#include "app/WindowControls.h"
#include "app/mfunit.h"
#include "support/Version.h"

using ::testing::HasSubstr;
using ::testing::Not;

TEST(WindowControls, ListsEveryControlByNameAndCaptionWithoutTheRelease) {
    TForm1 form;
    const std::string list = app::ControlList(form).toStdString();
    for (const char* line : {"QRadioButton RadioPictera \"Pictera\"\n", "QGroupBox GroupBox2 \"Destination\"\n",
                             "QPushButton Button4 \"Open\"\n", "QCheckBox chkVerify \"Verify after copy\"\n",
                             "QLabel lblAbout \"Version <version>\"\n"})
        EXPECT_THAT(list, HasSubstr(line));
    EXPECT_THAT(list, Not(HasSubstr(support::Version())));
    EXPECT_THAT(list, Not(HasSubstr("qt_")));  // the list's scroll bars and the like are Qt's, not the window's
    EXPECT_EQ(form.lblAbout->text().toStdString(), std::string("Version ") + support::Version());
}

TEST(WindowPictures, ShowTheWindowsCurrentControls) {
    TForm1 form;
    const std::string live = app::ControlList(form).toStdString();
    for (const char* picture : {"docs/converter-window-run.png", "docs/converter-window.png"}) {
        const QImage image(QString(CONVERTER_SOURCE_DIR "/") + picture);
        ASSERT_FALSE(image.isNull()) << picture;
        EXPECT_EQ(image.text(app::kControlListKey).toStdString(), live)
            << picture << " shows another window than the program's: retake the pictures with "
            << "`bash scripts/screenshot.sh build/asan` and look at them before committing";
    }
}
