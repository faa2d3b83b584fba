#pragma once
// One question of the shared library's question box: the main record of a box and each of the
// up to five questions attached to it share this layout. The caller owns every record.

#include <cstdint>

struct QuestionRecord;

// The fifth attached-question slot of an added question holds that input's own look-up
// function instead: it gets the input's text and returns the chosen key, empty when the user
// cancelled. In a main record the slot is only ever the fifth added question.
union QuestionSlot {
    QuestionRecord* question;
    const char* (*search)(const char* text);
};

struct QuestionRecord {
    std::int32_t type = 0;          // type letter of the input as a number ('@' 64 ... 'G' 71)
    std::int32_t length = 0;        // longest answer
    std::int32_t formatFlags = 0;   // the input's format flags; 0x10 a password entry
    std::int32_t characterMask = 0; // allowed punctuation, 0 no check
    std::int32_t validationFlags = 0;
    std::int32_t boxFlags = 0;
    std::int32_t searchKind = 0;
    char prompt[256] = {};
    char answer[256] = {};
    char title[128] = {};
    char defaultAnswer[61] = {};
    char emptyText[61] = {};
    char okText[31] = {};
    char cancelText[31] = {};
    const void* icon = nullptr; // the box's icon (a QIcon), drawn at its top left; null for none
    std::int32_t listFlags = 0;
    // Fills the drop-down list: item index in, code and display text out (127 characters
    // each); 0 when there are no more items.
    int (*listFiller)(int index, char* code, char* displayText) = nullptr;
    std::int32_t count = 0; // attached questions, 0 to 5
    std::int32_t reserved = 0;
    QuestionSlot added[5] = {};
};
