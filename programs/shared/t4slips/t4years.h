#pragma once
// The T4 years the slips program takes; a form image of each is drawn at build time
// (scripts/gen-t4forms.cpp), so this header needs nothing but the language.

inline constexpr int kFirstT4Year = 2012;
inline constexpr int kLastT4Year = 2026;
