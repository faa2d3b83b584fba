// An edit mask, a text set into it and keys typed: the first line is the mask.
#include "editmask.h"
#include "fuzzsupport.h"

// Each turn takes three bytes, a key and two numbers from 0 to 63. Once the input runs out byte()
// gives 0, so a short last turn still runs in full.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::string mask = in.line(128);
    std::string text = in.line(128);
    EditMask edit;
    EditMask::bracketsBalanced(mask);
    if (!edit.parse(mask))
        return 0;
    edit.setMaskedText(text);
    while (!in.empty()) {
        unsigned char key = in.byte();
        int a = in.byte() % 64, b = in.byte() % 64;
        switch (key % 8) {
        case 0:
            edit.backspace();
            break;
        case 1:
            edit.deleteKey(a, b);
            break;
        case 2:
            edit.left();
            break;
        case 3:
            edit.right();
            break;
        case 4:
            edit.home();
            break;
        case 5:
            edit.end();
            break;
        case 6:
            edit.findPosition(a, b & 1);
            break;
        default:
            // Only keys with remainder 7 are typed: '7' (55) arrives here, while 'A' (65) leaves 1
            // and runs deleteKey.
            edit.typeChar(static_cast<char>(key), a, b);
            break;
        }
    }
    return 0;
}
