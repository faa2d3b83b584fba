#pragma once
// Layout files: the text descriptions of pre-printed forms (cheques and stubs, slips), keyword
// lines of boxes, lines, texts, images and page settings with named attributes, drawn with the
// print primitives (pcl.h).

// Prints a layout file: "<folder>/<name>.<extension>" when there, else "<folder>/<name>", else
// "<folder>/<name>.dfl". Graphics first, texts over them. mode 0 leaves images out, 1 copies
// them into the output, 2 writes image copies named after their CRC-32 with reference lines.
// An image, like a "FILE:" include, is a file of the layout folder: a name with a '/' or ".."
// draws nothing. A line repeated more than 1000 times is not drawn at all.
void layout_print(const char* name, int mode, const char* extension);
// Folder of layout files and images ("" = the current folder).
void layout_setFolder(const char* folder);

// The attribute table of the current line: at most 15 attributes, names cut to 50 and values to
// 255 characters.
void layout_clearAttributes();
void layout_setAttribute(const char* name, const char* value);
// Splits "name=value" (a leading double quote of the value dropped) and adds it; a token
// without '=' is ignored.
void layout_parseAttribute(const char* token);
// Absent attributes read as "", -99 and -99.0. Numbers are taken within a million either way
// (not a number as 0), far off any page and exact as an int.
const char* layout_attrText(const char* name);
int layout_attrInt(const char* name);
double layout_attrNumber(const char* name);
bool layout_hasAttribute(const char* name);

// A ruler grid of 80 columns and 61 rows with their numbers' last digits.
void layout_drawGrid();
