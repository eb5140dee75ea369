#include "documents/DocumentState.h"

#include "model/ProgramState.h"
#include <pugixml.hpp>

DocumentState& Documents()
{
    return LayerState<DocumentState>();
}
