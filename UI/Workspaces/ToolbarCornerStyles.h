#pragma once
// Style sheets that square a toolbar button's corners, so that neighbouring
// buttons read as one group.

inline constexpr const char* kRightSquare = "border-top-right-radius: 0px; border-bottom-right-radius: 0px;";
inline constexpr const char* kInnerSquare = "border-radius : 0px;";
inline constexpr const char* kLeftSquare = "border-top-left-radius: 0px; border-bottom-left-radius: 0px;";
