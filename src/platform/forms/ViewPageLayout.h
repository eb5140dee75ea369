#pragma once
// The page of a view with two columns side by side (in the proportion of
// their design widths, 3180 : 8580), each a header label over its content.
#include <utility>

class QLabel;
class QWidget;

// Fills the page; the contents are reparented into their columns. Returns
// the two header labels (named leftLabel and rightLabel).
std::pair<QLabel*, QLabel*> BuildTwoColumnPage(QWidget* page, const char* splitName, const char* leftLabel,
                                               QWidget* left, const char* rightLabel, QWidget* right);
