/*
 * Reads a search index from a scripted server on the loopback address and checks which lines
 * become entries. The host settings and the global session must be in place before the request,
 * and both are put back at the end. An error line in the middle is shown in the message window and
 * left out of the entries, and reading goes on to the end mark.
 */
#include "hostconnection.h"
#include "messagewindowdlg.h"
#include "scriptedmessages.h"
#include "scriptedserver.h"
#include "searchindexreader.h"
#include "sessionenvironment.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using S = ScriptedServer;

TEST(SearchIndexReader, EntriesUpToTheEndAndErrorsShownForFourSeconds) {
    HostSettings settings;
    settings.timeoutSeconds = 10;
    settings.reportsPassword = "reports-secret";
    host_setSettings(settings);
    const SessionEnvironment saved = g_session;
    ScriptedMessages messages;
    S::Script script = S::login("Welcome\r\n");
    for (S::Step step : {S::say("Search:\r\n"), S::hear(), S::hear(), S::hear(), S::hear(),
                         S::say("1040\tA1\r\nError: the index is busy\r\n2080\tB2\r\nEND[QOR]\r\n"), S::stall()})
        script.push_back(step);
    ScriptedServer server({script});
    g_session.server = "127.0.0.1";
    g_session.serverPort = server.port();

    QString shown;
    // common_readSearchIndex() blocks while the error is on display, so the text is picked up by a
    // timer that fires during that time.
    QTimer::singleShot(500, [&] {
        if (CMessageWindowDlg* window = messagewindow_current())
            shown = window->line(1);
    });
    CHostConnection host;
    ASSERT_EQ(host.RequestSearchIndex("inv", "invpidx.03", "", 128), 0);
    std::vector<std::string> entries;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(common_readSearchIndex(host, entries), 2);
    EXPECT_GE(clock.elapsed(), 3500) << "the window's timer may run up to 5% short";
    EXPECT_EQ(entries, (std::vector<std::string>{"1040\tA1", "2080\tB2"}));
    EXPECT_EQ(shown, "Error: the index is busy");
    EXPECT_EQ(messagewindow_current(), nullptr) << "the timed text is gone afterwards";
    EXPECT_FALSE(host.isConnected());
    g_session = saved;
    host_setSettings(HostSettings{});
}

} // namespace
