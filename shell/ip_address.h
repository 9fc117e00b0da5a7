#pragma once

#include <QString>

namespace shell {

// Splits a dotted address "a.b.c.d" into its four parts, each trimmed. True when there
// are four parts, each an integer (decimal, or hexadecimal after "$" or "0x") from 0 to
// 255. The parts reached are set also when the result is false; use them only on true.
bool Split_IP_Address(const QString& text, QString& o1, QString& o2, QString& o3, QString& o4);

} // namespace shell
