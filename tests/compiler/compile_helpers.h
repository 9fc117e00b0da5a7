#pragma once

#include "compiler/compile.h"

#include "support/qt_printers.h"
#include <QString>
#include <concepts>
#include <gtest/gtest.h>
#include <ostream>

namespace compiler_test {

// The images of a compile that must succeed; empty images after a test failure.
inline compiler::Images compiled(int type, const QString& folder) {
    const compiler::Compile_Result r = compiler::compile(type, folder);
    EXPECT_FALSE(r.error.has_value()) << (r.error ? r.error->english_text().toStdString() : "");
    EXPECT_TRUE(r.images.has_value());
    return r.images.value_or(compiler::Images{});
}

// The error of a compile that must fail.
inline platform::File_Error compile_error(int type, const QString& folder) {
    const compiler::Compile_Result r = compiler::compile(type, folder);
    EXPECT_TRUE(r.error.has_value()) << "the compile succeeded";
    EXPECT_FALSE(r.images.has_value());
    return r.error.value_or(platform::File_Error{});
}

} // namespace compiler_test

namespace compiler_test {

// Table cases print as their names.
template <typename Case>
requires requires(const Case& c) {
    { c.name } -> std::convertible_to<const char*>;
}
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

} // namespace compiler_test
