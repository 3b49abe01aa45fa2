/*
 * Fills the bitmap and sound bins one after another on a worker thread, taking the file names from
 * the game settings. The sounds are loaded only if all the bitmap bins succeeded. One stop check,
 * fed by the thread's queue, is handed down to every bin. Results go to the log alone: the done
 * event is set after a failure too, so it means finished, not loaded.
 */
#include "startuploading.h"

#include "audio/sound.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/resourcebin.h"
#include "foundation/settings.h"
#include "foundation/thread.h"
#include "foundation/workerloop.h"
#include "game/mainsettings.h"
#include "graphics/bitmap.h"
#include "platform/sync.h"

#include <functional>
#include <optional>
#include <string>

namespace {

std::string data_file(const char* key) {
    return theGlobals.theSettings->get_string(GAME_SETTINGS_FILE, "settings files", key).value_or("");
}

void key_by_corner(resourcebin<bitmap>& bin) {
    for (int i = 0; i < bin.size(); ++i)
        bin[i].set_trans_color(bin[i].get_pixel(0, 0));
}

bool load_bin(resourcebin<bitmap>* bin, const char* key, bool keyed, const char* failure,
              const std::function<bool()>& stopped) {
    // A missing bin counts as a failed load, and so does a stop during filling, which therefore
    // logs the same failure text.
    if (bin == nullptr || !bin->initialize(data_file(key).c_str(), stopped)) {
        write_log("%s", failure);
        return false;
    }
    // Keying reads pixels, so it has to wait until the whole bin is filled.
    if (keyed)
        key_by_corner(*bin);
    return true;
}

} // namespace

bool load_bitmap_bins(const std::function<bool()>& stopped) {
    // The && chain stops at the first failure: if the portrait bin fails, the graphics bin stays
    // filled and the doodad bin is never tried.
    const bool ok =
        load_bin(theGlobals.theGraphicsBin, "graphics bin", true,
                 "startup_loading_thread - Failed to initialize bitmap bin\n", stopped) &&
        load_bin(theGlobals.thePortraitBin, "portrait bin", false,
                 "startup_loading_thread - Failed to initialize portrait bin\n", stopped) &&
        load_bin(theGlobals.theDoodadBin, "doodad bin", true,
                 "startup_loading_thread - Failed to initialize doodad bin\n", stopped);
    write_log(ok ? "startup_loading_thread - no problems loading unit graphics.\n"
                 : "startup_loading_thread - problems occoured when loading the unit graphics!\n");
    return ok;
}

bool load_sfx_bin(const std::function<bool()>& stopped) {
    const std::string audio = data_file("audio");
    // The audio setting names a second settings file. Its sfx directory only has to exist as an
    // entry here; the bin's own file name comes from the game settings.
    bool ok = theGlobals.theSettings->get_string(audio.c_str(), "sfx", "directory").has_value();
    if (!ok) {
        write_log("startup_loading_thread - Error: All necessary settings were not specified in main settings file "
                  "(%s).\n",
                  audio.c_str());
    } else if (theGlobals.theSfxBin == nullptr || !theGlobals.theSfxBin->initialize(data_file("sfx bin").c_str(), stopped)) {
        write_log("startup_loading_thread - Failed to initialize the sfx resource bin.\n");
        ok = false;
    }
    write_log(ok ? "startup_loading_thread - no problems loading sound effects.\n"
                 : "startup_loading_thread - problems occoured when loading the sound effects!\n");
    return ok;
}

void startup_loading_thread(void* argument) {
    auto& queue = *static_cast<threadmsgqueue*>(argument);
    platform::event* done = thread_procedure_start(queue);
    // The program's end stops the loading between two files rather than waiting out the rest;
    // what was not loaded stays out of the bins.
    bool stop = false;
    // Once a stop has been seen, the answer stays true and the queue is not read again, so every
    // later question gets the same reply.
    const std::function<bool()> stopped = [&] { return stop = stop || take_messages(queue); };
    // Asking first lets a stop that is already queued skip the loading altogether.
    if (done != nullptr && !stopped() && load_bitmap_bins(stopped))
        load_sfx_bin(stopped);
    if (done != nullptr)
        done->set();
}
