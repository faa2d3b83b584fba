// A product of the suite as it calls the built libqorcommon.so: the records are plain byte
// blocks filled and read at their documented offsets, never through the library's structs.
#include "qorcommon.h"

#include "bindservices.h"
#include "faketerminal.h"
#include "isam.h"
#include "librarybox.h"
#include "posfiles.h"
#include "prefs.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

using FT = FakeTerminal;

// Copying bytes works at any offset, aligned or not. Nothing checks the bounds, so offset plus the
// size of the value must stay within the block.
template <typename T> void put(std::vector<unsigned char>& record, size_t offset, T value) {
    std::memcpy(record.data() + offset, &value, sizeof value);
}
// The extra byte is the closing zero, which getText and the library need to find the end of the
// text.
void putText(std::vector<unsigned char>& record, size_t offset, const char* text) {
    std::memcpy(record.data() + offset, text, std::strlen(text) + 1);
}
template <typename T> T get(const std::vector<unsigned char>& record, size_t offset) {
    T value;
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}
// Reads up to the first zero byte. The blocks start out zero-filled, so a text field that was
// never written reads as empty.
std::string getText(const std::vector<unsigned char>& record, size_t offset) {
    return reinterpret_cast<const char*>(record.data() + offset);
}

// Presses the button of the modal window once it shows, as a clerk would.
void pressWhenShown(std::vector<const char*> buttons) {
    // The function returns before anything is pressed. The timer then looks every 50 ms, and the
    // button list and the position in it live in the lambda, so they carry over from one tick to
    // the next.
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, buttons, next = size_t(0)]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (next >= buttons.size()) {
            timer->deleteLater();
            return;
        }
        // Buttons are found by object name and pressed strictly in order, at most one a tick. One
        // that is missing, disabled or hidden is tried again at the next tick, which lets a later
        // button wait until an earlier press has enabled it.
        if (auto* b = modal->findChild<QPushButton*>(buttons[next]); b && b->isEnabled() && b->isVisible()) {
            b->click();
            ++next;
        }
    });
    timer->start();
}

// Each test runs with a fresh folder as its current directory, holding the control file, the
// inventory folder and the methods of payment. The terminal file is left to writeTerminal, since
// its port is known only once the fake terminal exists.
class PosHarness : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = fs::current_path();
        fs::current_path(folder_.path());
        inventory_ = folder_.dir() + "inv";
        fs::create_directories(inventory_);
        // The invoice date's calendar button loads its picture from the installation.
        fs::create_directories("resource");
        QImage picture(13, 13, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.save("resource/calendar.bmp", "BMP");
        // The stream is a temporary, so the control file is flushed and closed by the end of this
        // statement, before the library can read it.
        std::ofstream(folder_.file("qor.ctl")) << "inv=" << inventory_ << "\nwinbasepath=" << folder_.dir() << "\n";
        setenv("QORCTLFILE", folder_.file("qor.ctl").c_str(), 1);
        setenv("QORINVCL", "07", 1);
        setenv("QORUSER", "clerk", 1);
        setenv("QORUNIXPATH", folder_.path().c_str(), 1);
        g_session.user = "clerk";
        qorcommon_bindServices();
        // The program's own kit writes the inventory product's files.
        ASSERT_EQ(INTISAM(12, 12, 4), 0);
        CInvMop methods;
        methods.OpenFiles(inventory_.c_str(), "07");
        const struct {
            int id;
            const char* name;
            const char* terminal;
            const char* type;
        } rows[] = {{1, "Cash", "", "C"}, {2, "On Account", "", ""}, {3, "Cheque", "", "Q"}, {4, "Visa", "V", ""}};
        // The ids are what the tests rely on later: 3 is the cheque and 4 is Visa, the one row
        // with a terminal letter.
        for (const auto& m : rows) {
            methods.ClearFields();
            methods.SetFieldInt(MOP_ID, m.id);
            methods.SetField(MOP_NAME, m.name);
            methods.SetField(MOP_TERMINAL, m.terminal);
            methods.SetField(MOP_PAYMENT_TYPE, m.type);
            methods.WriteRecord(true);
        }
        methods.CloseFiles();
        CLISAM();
    }
    void TearDown() override {
        for (const char* name : {"QORCTLFILE", "QORINVCL", "QORUSER", "QORUNIXPATH"})
            unsetenv(name);
        // Has to happen before the fixture's members are destroyed, as the temporary folder would
        // otherwise still be the current directory when it goes.
        fs::current_path(before_);
    }
    void writeTerminal(int port) {
        ASSERT_EQ(INTISAM(12, 12, 4), 0);
        CInvPayTerm terminals;
        // SetUp writes no terminal file, so this first write has to be allowed to create it.
        terminals.SetCreateWhenMissing(true);
        terminals.OpenFiles(inventory_.c_str(), "07");
        terminals.ClearFields();
        terminals.SetField(IPT_NAME, "Front Counter");
        terminals.SetField(IPT_ADDRESS, "127.0.0.1");
        terminals.SetFieldInt(IPT_PORT, port);
        terminals.WriteRecord(true);
        terminals.CloseFiles();
        CLISAM();
    }

    TempFolder folder_;
    fs::path before_;
    std::string inventory_;
};

TEST_F(PosHarness, PaymentTerminalRequestThroughTheLibrary) {
    // The amount travels in cents and without its sign: -19.99 is expected as 1999 after the 001
    // tag, and customer 12 follows the 010 tag. The reply brings the amount back after 104, H1
    // after 400 and the card number after 302.
    FakeTerminal terminal({{FT::expect("03" + kFS + "0011999" + kFS + "01012"),
                            FT::send("00" + kFS + "1041999" + kFS + "30001" + kFS + "400H1" + kFS +
                                     "3024111111111111111\n")}});
    writeTerminal(terminal.port());
    prefs_setValue("PAYTERMINAL", "001");
    std::vector<unsigned char> record(684, 0);
    put<double>(record, 0, -19.99);
    record[16] = 'H';
    put<int32_t>(record, 540, 1);
    putText(record, 544, "INV300");
    putText(record, 560, "12");
    put<int32_t>(record, 660, 7); // left alone unless approved
    // Queued first, because the request below waits in its window until the button is pressed.
    pressWhenShown({"5085"});
    EXPECT_EQ(_paymentTerminal_request(reinterpret_cast<PaymentTerminalRequest*>(record.data())), 1);
    EXPECT_EQ(get<int32_t>(record, 660), 1);
    // The reply only said 1999; the minus sign of the request is back in the result.
    EXPECT_NEAR(get<double>(record, 8), -19.99, 1e-9);
    EXPECT_EQ(get<int32_t>(record, 20), 1);
    // 4 is the id of the Visa row written in SetUp.
    EXPECT_EQ(get<int32_t>(record, 24), 4);
    EXPECT_NEAR(get<double>(record, 56), -19.99, 1e-9);
    // Only the last four digits of the card number reach the record.
    EXPECT_EQ(getText(record, 120), "************1111");
    EXPECT_EQ(getText(record, 328), "H1");
    EXPECT_EQ(get<int32_t>(record, 536), 4);
    EXPECT_EQ(getText(record, 576), "H1");
    EXPECT_EQ(get<int32_t>(record, 664), 1);
    EXPECT_EQ(getText(record, 672), "001");
}

TEST_F(PosHarness, CashScreenThroughTheLibrary) {
    std::vector<unsigned char> record(688, 0);
    put<int32_t>(record, 0, 4);
    const char* names[] = {"", "Cash", "On Account", "Cheque", "Visa"};
    // Names sit in slots of 21 bytes and slot 0 is unused: Cash starts at 132 + 21 = 153 and Visa
    // at 132 + 84 = 216.
    for (int p = 1; p <= 4; ++p)
        putText(record, 132 + 21 * p, names[p]);
    put<double>(record, 532, 7.50);
    put<double>(record, 540, 7.50);
    put<double>(record, 548, 7.50);
    put<int32_t>(record, 596, CASHSCREEN_OKCANCEL);
    putText(record, 612, "INV301");
    // The first press gives the whole 7.50 to the third tender, the cheque, and the second one
    // closes the screen.
    pressWhenShown({"6203", "5012"});
    EXPECT_EQ(_cashscreen_show(reinterpret_cast<CashScreenRecord*>(record.data())), 1);
    // Tender amounts are doubles counted from offset 4 with slot 0 unused, so the cheque is at 4 +
    // 24 = 28.
    EXPECT_NEAR(get<double>(record, 4 + 8 * 3), 7.50, 1e-9);
    EXPECT_NEAR(get<double>(record, 648), 7.50, 1e-9);
    EXPECT_NEAR(get<double>(record, 664), 0, 1e-9);
    EXPECT_EQ(get<int32_t>(record, 596) & 0x20, 0);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(record.data() + 600)), 6u) << "today's date came back";

    // The same record goes in again with its flags cleared. That is refused with a message box and
    // the result 2, so the box has to be set up to answer itself before the call.
    put<int32_t>(record, 596, 0);
    const std::shared_ptr<LibraryBox> box = libraryBox_answerNext();
    EXPECT_EQ(_cashscreen_show(reinterpret_cast<CashScreenRecord*>(record.data())), 2);
    ASSERT_TRUE(box->shown);
    // Searching backwards from position 0 can only match at the very start, so this checks how the
    // text begins.
    EXPECT_EQ(box->text.rfind("Programming Error", 0), 0u);
}

} // namespace
