#pragma once
// The form selector's file: which forms a document program may print on, how many copies and
// with what messages, read from the client's form file ("invforms.inf.<client>", else
// "invforms.inf") after the common one ("invforms.inf.qor").

#include "qorcommon.h"

#include <string>
#include <vector>

// One form of the form list.
struct FormListEntry {
    std::string id;   // up to 9 characters
    std::string name; // up to 49
    char letter = 0;
    char showFlag = 'N';
    char kind = 'A';
    int number = -1;
    std::string description; // up to 511
};

// One form a program section lists, with what the lines after it give.
struct FormListed {
    std::string id; // up to 5 characters
    FormDetailRecord detail{};
};

struct FormProgramSection {
    FormDetailRecord defaults{};
    std::vector<FormListed> forms; // the first is the program's default form; at most 100
};

// The twelve document programs: key and title (empty for the untitled ones).
struct FormProgram {
    const char* key;
    const char* title;
};
const FormProgram* formpick_programs(int* count);
// The program's place in the table; -1 for an unknown key.
int formpick_programIndex(const std::string& key);

struct FormFile {
    std::vector<FormListEntry> forms;
    std::vector<FormProgramSection> programs; // one per program of the table
};

// Reads one form file's text into the file: its forms after those there; its program sections
// only when keepPrograms is set.
void formpick_parse(const std::string& text, FormFile& file, bool keepPrograms);
// Reads the common file and then the client's file (else the plain one); false when neither the
// client's nor the plain file exists.
bool formpick_read(const std::string& dataPath, const std::string& client, FormFile& file);

// The entry of the form list with exactly this id; null when there is none.
const FormListEntry* formpick_findForm(const FormFile& file, const std::string& id);

// Copies a listed form's values (copies, copy messages, message) and the form's name, letter,
// kind and show-flag into the record.
void formpick_complete(FormDetailRecord& record, const FormListed& listed, const FormListEntry& form);

// The dialog's list: the program's forms in file order, less those the options leave out.
struct FormChoice {
    std::string name;
    char letter;
    int listed; // place in the program's list
};
std::vector<FormChoice> formpick_choices(const FormFile& file, int program, int showFlagged, int hideP);

// The library's state between the calls of the exports.
struct FormPickState {
    std::string path;
    std::string client;
    std::string program;
    int showFlagged = 0;
    int hideP = 0;
    FormFile file;
    FormDetailRecord* detail = nullptr;
};
FormPickState& formpick_state();
