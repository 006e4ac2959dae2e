#include "platform/storage/DataFolderSync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {
int gFlushes = 0;

#ifdef __EMSCRIPTEN__
// The page's data module (page/pre.js) queues the copy; without one (no storage) nothing lasts.
EM_JS(void, pw_flush_data_folder, (), {
    if (Module.pwData) Module.pwData.flush();
});
#endif
} // namespace

void DataFolderSync::Flush() {
    ++gFlushes;
#ifdef __EMSCRIPTEN__
    pw_flush_data_folder();
#endif
}

int DataFolderSync::flushes() {
    return gFlushes;
}

} // namespace engine
