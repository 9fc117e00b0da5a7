#pragma once

#include <QString>
#include <initializer_list>

namespace platform {

// The one way to build a path: joins the parts with the separator, never doubling it.
// join_path({Path_Exe, "PROJECTS", name, "ParGen.xml"}).
QString join_path(std::initializer_list<QString> parts);

} // namespace platform
