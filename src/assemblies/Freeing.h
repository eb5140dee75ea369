#pragma once
// Freeing what was placed in a data assembly: a word carrying a word
// parameter, a whole bit-populated word, or one bit (never bit 00 on its
// own). Tree and tables change together; then both lengths are worked out
// again from the trees and the word slots no longer taken by the other
// assembly become available again.
#include "assemblies/AssemblyTree.h"

// A word carrying a parameter, a bit-populated word, or a bit carrying a
// parameter (bit 00 included, though it is not freed on its own).
bool IsFreeable(Area area, NodeRef node);

// Delete Parameter on `node` of the area's tree. Failures are reported with
// "ErrMainmnuDeleteParClickHandler"; what was done before stays done.
void DeleteParameter(Area area, NodeRef node);

// The Delete key on the selected node: a freeable node is freed and the
// configuration marked modified; any other does nothing.
void DeleteKeyOnAssembly(Area area, NodeRef selected);
