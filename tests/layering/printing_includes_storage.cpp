// Built as part of printing by the test Layering.printing_includes_storage:
// printing reads the label record, which is below it.
#include "storage/label_buffer.h"
