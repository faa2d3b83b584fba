/*
 * Reads the form files into a list of forms and one section per document program, then answers
 * which form a program prints on. The exports at the end share one state: the setters come first,
 * then _formpick_getform reads the files afresh, takes the program's first form or lets the user
 * choose in the dialog, and returns the form's letter. The chosen form's copies, messages and name
 * end up in the section's defaults record, which _formpick_getFDetail hands out by pointer. That
 * pointer leads into the state's file, so it holds until a later _formpick_getform stores a newly
 * read one.
 */
#include "formselector.h"

#include "exportframe.h"
#include "formselectordlg.h"

#include <QApplication>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

// Callers of _formpick_getFDetail get this record as a raw pointer, so its layout must not shift.
// The offsets also fix the room for text: messageField1 runs from 824 to 855, 31 bytes for the
// parser's 30 characters and the NUL; messageText has 1888 - 864 = 1024 bytes for 1023 characters.
static_assert(sizeof(FormDetailRecord) == 1960);
static_assert(offsetof(FormDetailRecord, copies) == 4);
static_assert(offsetof(FormDetailRecord, copyMessages) == 8);
static_assert(offsetof(FormDetailRecord, messageGiven) == 820);
static_assert(offsetof(FormDetailRecord, messageField1) == 824);
static_assert(offsetof(FormDetailRecord, messageField2) == 855);
static_assert(offsetof(FormDetailRecord, messageField3) == 861);
static_assert(offsetof(FormDetailRecord, messageText) == 864);
static_assert(offsetof(FormDetailRecord, formName) == 1888);
static_assert(offsetof(FormDetailRecord, formLetter) == 1939);
static_assert(offsetof(FormDetailRecord, kind) == 1940);
static_assert(offsetof(FormDetailRecord, showFlag) == 1941);
static_assert(offsetof(FormDetailRecord, recordNumber) == 1944);

namespace {

// A row's place here is also the index of that program's section in FormFile::programs. The key is
// what follows the ';' on the line that opens a section, so ";quote" opens section 1.
const FormProgram kPrograms[] = {
    {"posinvoice", "POS Invoices"},
    {"quote", "Quotes"},
    {"workorder", "Work Orders"},
    {"woinvoice", "Work Order Invoices"},
    {"purchaseorder", "Purchase Orders"},
    {"serviceorder", "Service Orders"},
    {"serviceinvoice", "Service Invoices"},
    {"packingslip", ""},
    {"pickticket", ""},
    {"receiving", ""},
    {"transfer", ""},
    {"statement", ""},
};
constexpr int kProgramCount = static_cast<int>(std::size(kPrograms));
constexpr std::size_t kMaxListed = 100;

// Cuts to N - 1 bytes so a NUL always fits, and zeroes the rest so that nothing of a longer
// earlier text stays behind the new one.
template <std::size_t N> void put(char (&to)[N], const std::string& text) {
    std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(to, text.data(), length);
    std::memset(to + length, 0, N - length);
}

bool startsWith(const std::string& line, const char* prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// Fields separated by '|', a run of them counting as one.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos <= line.size()) {
        std::size_t bar = line.find('|', pos);
        if (bar == std::string::npos)
            bar = line.size();
        // The first field is kept even when empty, so the result has at least one element and
        // parts[0] needs no check: "|A" gives "" and "A". Later empty fields vanish and hold no
        // place: "A||B" gives "A" and "B", "A|" just "A".
        if (bar > pos || out.empty())
            out.push_back(line.substr(pos, bar - pos));
        pos = bar + 1;
    }
    return out;
}

std::string cut(const std::string& text, std::size_t width) {
    return text.substr(0, width);
}

// An empty text gets no line break, so blank lines before the first words leave no trace, while
// later ones are kept. The limit counts the breaks too.
void joinLine(std::string& text, const std::string& line, std::size_t limit) {
    if (!text.empty())
        text += '\n';
    text += line;
    if (text.size() > limit)
        text.resize(limit);
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

} // namespace

const FormProgram* formpick_programs(int* count) {
    if (count)
        *count = kProgramCount;
    return kPrograms;
}

int formpick_programIndex(const std::string& key) {
    for (int i = 0; i < kProgramCount; ++i) {
        if (key == kPrograms[i].key)
            return i;
    }
    return -1;
}

void formpick_parse(const std::string& text, FormFile& file, bool keepPrograms) {
    // Sized once, before any pointer is taken: program points into this vector while the lines are
    // read, and resizing it would leave that pointer dangling. A second parse into the same file
    // finds the size right and keeps what the first one stored.
    if (file.programs.size() != static_cast<std::size_t>(kProgramCount))
        file.programs.assign(static_cast<std::size_t>(kProgramCount), FormProgramSection{});
    FormProgramSection scratch;
    FormProgramSection* program = nullptr;
    bool inFormList = false, inDescription = false;
    // A ";Message" block: the record it fills, and whether its field line was read.
    FormDetailRecord* message = nullptr;
    bool messageFields = false;
    std::string messageText;

    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());

        // An open message block takes every line up to ";EndMessage", even one that starts with
        // ';'. Its first line holds the three short fields, the others are text. The text is
        // gathered apart and reaches the record at ";EndMessage". No form is added meanwhile, so
        // message stays valid although it may point into the forms vector.
        if (message != nullptr) {
            if (line == ";EndMessage") {
                put(message->messageText, messageText);
                message = nullptr;
            } else if (!messageFields) {
                std::vector<std::string> parts = fields(line);
                put(message->messageField1, cut(parts.size() > 0 ? parts[0] : "", 30));
                put(message->messageField2, cut(parts.size() > 1 ? parts[1] : "", 5));
                put(message->messageField3, cut(parts.size() > 2 ? parts[2] : "", 2));
                messageFields = true;
            } else {
                joinLine(messageText, line, 1023);
            }
            continue;
        }
        if (inFormList) {
            // Tested ahead of the description state, so the end of the list also closes a
            // description still open.
            if (line == ";End Form List") {
                inFormList = inDescription = false;
            } else if (inDescription) {
                if (line == ";EndDescription")
                    inDescription = false;
                else if (!file.forms.empty())
                    joinLine(file.forms.back().description, line, 511);
            } else if (line == ";Description") {
                inDescription = true;
                if (!file.forms.empty())
                    file.forms.back().description.clear();
            } else if (!line.empty() && line[0] != ';') {
                // "12|Invoice|A|Y|P|7" gives id "12", name "Invoice", letter 'A', showFlag 'Y',
                // kind 'P' and number 7. A shorter line such as "12|Invoice|A" leaves the entry's
                // initial 'N', 'A' and -1 in place.
                std::vector<std::string> parts = fields(line);
                FormListEntry form;
                form.id = cut(parts[0], 9);
                form.name = parts.size() > 1 ? cut(parts[1], 49) : "";
                form.letter = parts.size() > 2 && !parts[2].empty() ? parts[2][0] : 0;
                if (parts.size() > 3 && !parts[3].empty())
                    form.showFlag = parts[3][0];
                if (parts.size() > 4 && !parts[4].empty())
                    form.kind = parts[4][0];
                if (parts.size() > 5 && !parts[5].empty())
                    form.number = std::atoi(parts[5].c_str());
                file.forms.push_back(std::move(form));
            }
            continue;
        }
        if (line == ";Form List") {
            inFormList = true;
            continue;
        }
        if (line.empty())
            continue;
        if (line[0] != ';') {
            if (program != nullptr && program->forms.size() < kMaxListed)
                program->forms.push_back({cut(line, 5), FormDetailRecord{}});
            continue;
        }
        // Found again for each line, because adding a form can move the vector's elements. Both
        // are null outside a section, and last also before the section's first form; the values on
        // such lines are dropped. Below, the 'D' after the ';' tells the section's defaults from
        // the last listed form.
        FormDetailRecord* last = program && !program->forms.empty() ? &program->forms.back().detail : nullptr;
        FormDetailRecord* defaults = program ? &program->defaults : nullptr;
        if (startsWith(line, ";DefaultCopies=") || startsWith(line, ";Copies=")) {
            FormDetailRecord* record = line[1] == 'D' ? defaults : last;
            if (record) {
                record->copiesGiven = 1;
                record->copies = std::atoi(line.c_str() + line.find('=') + 1);
            }
        } else if (startsWith(line, ";DefaultCopyMessage") || startsWith(line, ";CopyMessage")) {
            bool isDefault = line[1] == 'D';
            FormDetailRecord* record = isDefault ? defaults : last;
            // The extra 1 steps over the character after the keyword. ";CopyMessage=2|Customer"
            // leaves "2|Customer", so copyMessages[2] becomes "Customer". Numbers outside 1 to 3
            // are ignored, and element 0 is not filled here.
            std::size_t at = std::strlen(isDefault ? ";DefaultCopyMessage" : ";CopyMessage") + 1;
            if (record && line.size() > at) {
                std::string rest = line.substr(at);
                std::size_t bar = rest.find('|');
                int n = std::atoi(rest.c_str());
                if (bar != std::string::npos && n >= 1 && n <= 3)
                    put(record->copyMessages[n], cut(rest.substr(bar + 1), 80));
            }
        } else if (line == ";DefaultMessage" || line == ";Message") {
            FormDetailRecord* record = line[1] == 'D' ? defaults : last;
            // A message without a record to hold it is read and dropped.
            static FormDetailRecord dropped;
            // Pointing at a record even here keeps the block open, so its lines are not taken for
            // form ids or program keys.
            message = record ? record : &dropped;
            message->messageGiven = record ? 1 : 0;
            messageFields = false;
            messageText.clear();
        } else if (line == ";End") {
            program = nullptr;
        } else {
            // Any other ';' line is looked up as a program key; an unknown one leaves no current
            // section, and the lines after it are skipped. Without keepPrograms the section is
            // parsed into scratch, emptied at each key, and so never reaches the file.
            int index = formpick_programIndex(line.substr(1));
            if (index < 0)
                program = nullptr;
            else if (keepPrograms)
                program = &file.programs[static_cast<std::size_t>(index)];
            else
                program = &(scratch = FormProgramSection{});
        }
    }
}

bool formpick_read(const std::string& dataPath, const std::string& client, FormFile& file) {
    file = FormFile{};
    std::string text;
    if (readText(joined(dataPath, "invforms.inf.qor"), text))
        formpick_parse(text, file, false);
    // The common file may be missing, but one of these two must open. Their forms are added behind
    // the common ones, so for an id in both files formpick_findForm returns the common entry.
    if (!readText(joined(dataPath, "invforms.inf." + client), text) &&
        !readText(joined(dataPath, "invforms.inf"), text))
        return false;
    formpick_parse(text, file, true);
    return true;
}

const FormListEntry* formpick_findForm(const FormFile& file, const std::string& id) {
    for (const FormListEntry& form : file.forms) {
        if (form.id == id)
            return &form;
    }
    return nullptr;
}

void formpick_complete(FormDetailRecord& record, const FormListed& listed, const FormListEntry& form) {
    // Parts the form does not give keep what the record held, normally the section's defaults. The
    // three copy messages travel with the copies: a form with a copies line replaces them all,
    // even by empty ones.
    if (listed.detail.copiesGiven) {
        record.copiesGiven = 1;
        record.copies = listed.detail.copies;
        for (int n = 1; n <= 3; ++n)
            std::memcpy(record.copyMessages[n], listed.detail.copyMessages[n], sizeof record.copyMessages[n]);
    }
    if (listed.detail.messageGiven) {
        record.messageGiven = 1;
        std::memcpy(record.messageField1, listed.detail.messageField1, sizeof record.messageField1);
        std::memcpy(record.messageField2, listed.detail.messageField2, sizeof record.messageField2);
        std::memcpy(record.messageField3, listed.detail.messageField3, sizeof record.messageField3);
        std::memcpy(record.messageText, listed.detail.messageText, sizeof record.messageText);
    }
    put(record.formName, form.name);
    record.formLetter = form.letter;
    record.kind = form.kind;
    record.showFlag = form.showFlag;
}

std::vector<FormChoice> formpick_choices(const FormFile& file, int program, int showFlagged, int hideP) {
    std::vector<FormChoice> choices;
    if (program < 0 || static_cast<std::size_t>(program) >= file.programs.size())
        return choices;
    const std::vector<FormListed>& listed = file.programs[static_cast<std::size_t>(program)].forms;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const FormListEntry* form = formpick_findForm(file, listed[i].id);
        if (form == nullptr)
            continue;
        if (!showFlagged && form->showFlag == 'Y')
            continue;
        // One kind is left out either way: 'P' when hideP is 1, 'E' for any other value.
        if (form->kind == (hideP == 1 ? 'P' : 'E'))
            continue;
        // The place in the program's list goes along because skipped forms shift the rows: if form
        // 0 is left out, the first choice has listed 1.
        choices.push_back({form->name, form->letter, static_cast<int>(i)});
    }
    return choices;
}

FormPickState& formpick_state() {
    // Owned by the form selector's exports: what the setters gave and the last file read.
    static FormPickState state;
    return state;
}

extern "C" {

// Like the other two setters, returns the length kept plus 1: a path of 300 characters is cut to
// 255 and gives 256. Null counts as empty.
int _formpick_setpath(const char* path) {
    std::string& to = formpick_state().path;
    to = std::string(path ? path : "").substr(0, 255);
    return static_cast<int>(to.size()) + 1;
}

int _formpick_setclient(const char* client) {
    std::string& to = formpick_state().client;
    to = std::string(client ? client : "").substr(0, 11);
    return static_cast<int>(to.size()) + 1;
}

int _formpick_setprogram(const char* key) {
    std::string& to = formpick_state().program;
    to = std::string(key ? key : "").substr(0, 23);
    return static_cast<int>(to.size()) + 1;
}

void _formpick_setoptions(int showFlagged, int hideP) {
    formpick_state().showFlagged = showFlagged;
    formpick_state().hideP = hideP;
}

char _formpick_getform(int mode) {
    FormPickState& state = formpick_state();
    // The client's file name becomes part of a path: a client holding a folder name is none.
    std::string client = state.client.find('/') == std::string::npos ? state.client : std::string();
    FormFile file;
    if (!formpick_read(state.path, client, file))
        return 0;
    int program = formpick_programIndex(state.program);
    if (program < 0)
        return 0;
    // Up to here the file was local, so a failed read or an unknown program leaves the earlier
    // file and detail as they were. From here detail must be set at once, since the move frees the
    // sections it pointed into.
    state.file = std::move(file);
    FormProgramSection& section = state.file.programs[static_cast<std::size_t>(program)];
    state.detail = &section.defaults;
    if (section.forms.empty())
        return 0;
    // Mode 1 takes the program's first form without a window and needs no QApplication; any other
    // mode asks the user.
    if (mode == 1) {
        const FormListEntry* form = formpick_findForm(state.file, section.forms[0].id);
        if (form == nullptr)
            return 0;
        formpick_complete(section.defaults, section.forms[0], *form);
        return form->letter;
    }
    if (!common_haveApplication())
        return 0;
    // The dialog works on state.file itself, so what its OK writes into the section's defaults is
    // what detail already points to.
    CFormSelectorDlg dialog(QApplication::activeWindow(), state.file, program, state.showFlagged, state.hideP);
    dialog.exec();
    return dialog.letter();
}

// Null until a _formpick_getform call has read a file and known its program.
FormDetailRecord* _formpick_getFDetail() {
    return formpick_state().detail;
}

} // extern "C"
