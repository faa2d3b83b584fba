#pragma once
// The record the list keeps beside each of its rows: the caller's key and tag, the row's flags
// and, per cell, the caller's value, the colours and what an in-place edit of the cell may do.

#include "themecolors.h"

#include <cstddef>
#include <functional>
#include <vector>

class QWidget;

// How one cell is edited. Type letter 0 takes the column's type letter and length when the
// editor opens.
struct CReportEditRecord {
    int type = 0;
    int length = 0;
    // Format flags handed to the typed input (4 calendar button, 0x80 two decimals).
    int options = 0;
    // 1: the editor replaces itself by a drop-down list.
    int dropDown = 0;
    int dropKind = 0;
    int dropParameter = 0;
    // 0x10 opens the drop-down at once, with 0x20 as the tree drop-down.
    int dropFlags = 0;
#ifndef QORCOMMON_BUILD
    // Fills the drop-down after it is created.
    std::function<void(QWidget* combo)> fill;
#endif
};

struct CReportCellData {
    // A caller buffer of boundSize bytes that receives the cell's stored value after an edit.
    char* boundBuffer = nullptr;
    std::size_t boundSize = 0;
    // The caller's value for the cell.
    int data = 0;
    ColorRef textColor = 0;
    ColorRef backColor = 0;
    int editable = 0;
    CReportEditRecord edit;
};

// Row flags.
constexpr int kRowNotSelectable = 0x02; // cannot be selected; mouse clicks on it are ignored
constexpr int kRowCheckFixed = 0x04;    // its check box does not change by clicks

struct CReportRowData {
    // The caller's value for the row, usually the record number of the data file.
    int key = 0;
    int flags = 1;
    // A second caller value that groups rows.
    int tag = -1;
    // One per column, in column order.
    std::vector<CReportCellData> cells;
};
