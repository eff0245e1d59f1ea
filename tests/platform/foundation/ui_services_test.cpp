/*
 * Checks three services that reach the user or the system: the log, the alert box and the opening
 * of addresses. Each test calls the service and then inspects what it left behind, through a log
 * capture, the returned message box or a signal spy. The capture and the spy have to exist before
 * the call they observe.
 */
#include "common/log.h"
#include "platform/foundation/alert.h"
#include "platform/foundation/system_log.h"
#include "platform/foundation/workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(SystemLogTest, WritesMessagesAsData) {
    qm::log::Capture capture;
    // The percent signs would be taken for conversions if the text were ever used as a format
    // string.
    qm::foundation::SystemLog::write(QStringLiteral("[CoreBridge] 100% done %s %n"));
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("[CoreBridge] 100% done %s %n")});
}

TEST(AlertTest, NeedsAWindowAndShowsAPlainTextSheetOnIt) {
    // No window is shown yet, so there is nothing to attach the box to and the caller gets a null
    // pointer.
    EXPECT_EQ(qm::foundation::Alert::presentInformational(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("OK")), nullptr);

    QWidget window;
    window.show();
    QMessageBox* box = qm::foundation::Alert::presentInformational(QStringLiteral("Restart required / 需要重启"),
                                                                  QStringLiteral("<b>not bold</b>"), QStringLiteral("OK"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), QStringLiteral("Restart required / 需要重启"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("<b>not bold</b>"));
    // The informative label once stayed rich text, links and all.
    int informative = 0;
    // The box's own text format was checked above, but the informative text sits in a separate
    // child label with a format of its own, so that label is looked up by its text.
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() != box->informativeText()) continue;
        ++informative;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    // Without this count the loop would also pass if it had found no label at all.
    EXPECT_EQ(informative, 1);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().front()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(box->isVisible());
    box->close();
}

TEST(WorkspaceTest, RecordsOpenedAddresses) {
    auto& workspace = qm::foundation::Workspace::shared();
    QSignalSpy opened(&workspace, &qm::foundation::Workspace::addressOpened);
    const QString address = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy");
    EXPECT_TRUE(workspace.openAddress(address));
    // The workspace is shared by the whole process and may hold earlier addresses, so the test
    // looks at the last one.
    EXPECT_EQ(workspace.openedAddresses().last(), address);
    EXPECT_EQ(opened.size(), 1);
}

}  // namespace
