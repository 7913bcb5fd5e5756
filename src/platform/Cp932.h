#pragma once
// Code page 932 (Windows-31J) byte strings: conversion at the edges and the byte rules the
// program applies to data. Data stays in its original bytes; only display text is converted.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qm::cp932 {

// True for the first byte of a double-byte character (0x81–0x9F, 0xE0–0xFC).
constexpr bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Decodes CP932 bytes for display. Invalid or truncated sequences become U+FFFD; never throws.
QString toUnicode(QByteArrayView bytes);

// Encodes text as CP932. Characters CP932 cannot hold become '?' and clear *ok when given.
QByteArray fromUnicode(QStringView text, bool* ok = nullptr);

// Upper-cases single-byte a–z in place, leaving both bytes of every double-byte character alone.
void upperAsciiInPlace(char* data, qsizetype size);
QByteArray upperAscii(QByteArrayView bytes);

// Byte-wise search (no character awareness); -1 when absent. An empty needle is found at `from`.
qsizetype find(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0);

// True when `pos` starts a character of `text` (walking lead bytes from the start).
bool isCharBoundary(QByteArrayView text, qsizetype pos);

// First occurrence of `needle` that starts on a character boundary of `text`; -1 when none.
qsizetype findOnBoundary(QByteArrayView text, QByteArrayView needle, qsizetype from = 0);

// `text` whole when it has at most `capacity` bytes; otherwise its longest prefix of at most
// `capacity` bytes that ends at a character boundary, so a double-byte character is never split.
QByteArrayView prefixOnBoundary(QByteArrayView text, qsizetype capacity);

// Longest prefix of `bytes` of at most `capacity` bytes (a plain byte cut, for message texts).
QByteArray cut(QByteArrayView bytes, qsizetype capacity);

} // namespace qm::cp932
