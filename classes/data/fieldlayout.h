#pragma once
// Building field tables and key tables at compile time. A layout is written once as a list of
// field widths, types and names; every offset (of a field, of a key segment, the record length)
// is computed from that list, never written a second time.

#include "ctreedb.h"

#include <array>
#include <cstddef>

namespace layout {

constexpr void copyName(char* to, std::size_t size, const char* from) {
    std::size_t i = 0;
    for (; from && from[i] && i + 1 < size; ++i)
        to[i] = from[i];
    for (; i < size; ++i)
        to[i] = '\0';
}

constexpr FieldDef field(int length, char type, const char* name) {
    FieldDef f{};
    f.length = length;
    f.type = type;
    copyName(f.name, sizeof f.name, name);
    return f;
}

// Collects the fields of one layout in record order; entry 0 stands unused.
template <std::size_t N> struct Fields {
    std::array<FieldDef, N + 1> defs{};
    int count = 0;

    constexpr Fields() { defs[0] = field(0, '@', "dummy"); }
    constexpr void add(int length, char type, const char* name) {
        defs[static_cast<std::size_t>(++count)] = field(length, type, name);
    }
    // A name followed by a number: the prefix, then the number.
    constexpr void addNumbered(int length, char type, const char* prefix, int number) {
        char name[64] = {};
        std::size_t at = 0;
        for (; prefix[at] && at < 50; ++at)
            name[at] = prefix[at];
        char digits[8] = {};
        int n = 0;
        int v = number;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0 && n < 7);
        while (n > 0)
            name[at++] = digits[--n];
        add(length, type, name);
    }
};

// Offset of field n (1-based) in a field array: the sum of the widths before it.
constexpr int offsetOf(const FieldDef* fields, int n) {
    int offset = 0;
    for (int i = 1; i < n; ++i)
        offset += fields[i].length;
    return offset;
}
// Sum of the widths of fields 1 to count.
constexpr int widthOf(const FieldDef* fields, int count) {
    return offsetOf(fields, count + 1);
}

// One segment covering the whole field n.
constexpr KeySegment segment(const FieldDef* fields, int n) {
    return KeySegment{n, offsetOf(fields, n), fields[n].length};
}
// Part of field n: length characters from the field's character from (0-based).
constexpr KeySegment segmentPart(const FieldDef* fields, int n, int from, int length) {
    return KeySegment{n, offsetOf(fields, n) + from, length};
}

constexpr KeyDef key(int keyLength, int kind, const char* indexName,
                     std::initializer_list<KeySegment> segments) {
    KeyDef k{};
    k.keyLength = keyLength;
    k.kind = kind;
    k.segmentCount = static_cast<int32_t>(segments.size());
    copyName(k.indexName, sizeof k.indexName, indexName);
    int i = 0;
    for (const KeySegment& s : segments) {
        if (i < 6)
            k.segments[i] = s;
        ++i;
    }
    return k;
}

// A six-character date field in a key: two segments of the field, the year first.
constexpr KeySegment dateYear(const FieldDef* fields, int n) {
    return segmentPart(fields, n, 4, 2);
}
constexpr KeySegment dateMonthDay(const FieldDef* fields, int n) {
    return segmentPart(fields, n, 0, 4);
}

constexpr KeyDef unusedKeyZero() {
    return key(0, 0, "dummy", {});
}

} // namespace layout

// Offset and width of a field of an attached table, for readers of packed images.
inline int layout_fieldOffset(const FieldTable& table, int field) {
    return layout::offsetOf(table.fields, field);
}
inline int layout_fieldsWidth(const FieldTable& table) {
    return layout::widthOf(table.fields, table.fieldCount);
}
