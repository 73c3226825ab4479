// The window that holds the data folder answers a later start of the
// program: it comes out of its minimized state, is raised and activated.

#include "app/FormLindoraUnit.h"
#include "app/SingleWindow.h"
#include "app/tests/support/AppTest.h"
#include "db/FolderLib.h"

#include <QProcess>

#include <sys/stat.h>

using namespace apptest;

namespace {

using SingleWindow = AppTest;

TEST_F(SingleWindow, ALaterStartBringsTheWindowForward)
{
    TSingleWindow single(GetDataFolder());
    ASSERT_EQ(single.Claim(), TSingleWindow::TClaim::First);
    ASSERT_TRUE(single.Listen());
    TFormLindora* window = openWindow();
    single.SetWindow(window);
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());

    QProcess later;
    later.start(QStringLiteral(PEMVIK_PROGRAM), {});
    ASSERT_TRUE(later.waitForStarted());
    // This process answers from its own message loop while the later one waits.
    PUMP_UNTIL(later.state() == QProcess::NotRunning);
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_NE(later.readAllStandardError().toStdString().find("brought to the front"), std::string::npos);
    EXPECT_EQ(single.Requests(), 1);
    EXPECT_FALSE(window->isMinimized());
    PUMP_UNTIL(window->isActiveWindow());
}

// Only this user may ask the window anything; the socket goes with the holder.
TEST_F(SingleWindow, TheSocketIsTheUsersAlone)
{
    std::string path;
    {
        TSingleWindow single(GetDataFolder());
        ASSERT_EQ(single.Claim(), TSingleWindow::TClaim::First);
        ASSERT_TRUE(single.Listen());
        path = TSingleWindow::SocketPath(GetDataFolder());
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & (S_IRWXG | S_IRWXO), 0u);
    }
    struct stat gone {};
    EXPECT_NE(::stat(path.c_str(), &gone), 0);
}

// Another folder is another window: nothing is asked of this one.
TEST_F(SingleWindow, AnotherFolderIsNotHeld)
{
    TSingleWindow single(GetDataFolder());
    ASSERT_EQ(single.Claim(), TSingleWindow::TClaim::First);
    TSingleWindow other((data.path() / "other").string() + "/");
    EXPECT_EQ(other.Claim(), TSingleWindow::TClaim::First);
    TSingleWindow same(GetDataFolder());
    // Held, and nobody listens yet: asked in vain for a few seconds.
    EXPECT_EQ(same.Claim(), TSingleWindow::TClaim::Silent);
}

}  // namespace
