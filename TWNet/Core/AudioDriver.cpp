/*
 * Gives drivers a common way to delete their network object and to queue links between objects by
 * path. Links are not made here: a checked command goes to the system builder's list.
 */
#include "AudioDriver.h"

#include "NetObject.h"
#include "Syscall.h"
#include "SystemBuilder.h"
#include "Trace.h"

#include <cstring>

cAudioDriver::~cAudioDriver()
{
    if (mAudioObject) {
        TRACE_ERR("ERROR - The audio object should have been destroyed by now");
        // Left registered, it would go on calling into the driver that is going away.
        DestroyAudioObject();
    }
}

void cAudioDriver::DestroyAudioObject()
{
    // The member is cleared before the delete, so code that runs during the object's destruction
    // finds no object through the driver. A second call deletes null, which does nothing.
    cNetObject* object = mAudioObject;
    mAudioObject = nullptr;
    delete object;
}

char const* cAudioDriver::AudioObjectNameForLink(char const* operation) const
{
    // An object without a name counts as missing, since a link command finds its ends by path.
    if (!mAudioObject || !mAudioObject->HasName()) {
        TRACE_ERR("%s: the driver has no registered network object to link", operation);
        return nullptr;
    }
    return mAudioObject->GetName();
}

void cAudioDriver::QueueLink(char const* sourcePath, UWORD sourceMethod, char const* destinationPath,
                             UWORD destinationMethod, bool sync, bool remove, bool bidirect)
{
    if (!sourcePath || !destinationPath || !*sourcePath || !*destinationPath) {
        TRACE_ERR("Link from \"%s\" to \"%s\" names no object", sourcePath ? sourcePath : "",
                  destinationPath ? destinationPath : "");
        return;
    }
    // A path of exactly MAX_PATH_LENGTH characters still passes.
    if (strlen(sourcePath) > MAX_PATH_LENGTH || strlen(destinationPath) > MAX_PATH_LENGTH) {
        // A cut path could name another object.
        TRACE_ERR("Link path too long (at most %d characters): \"%s\" to \"%s\"", MAX_PATH_LENGTH, sourcePath,
                  destinationPath);
        return;
    }
    // The command is dropped, not kept for a builder created later.
    if (!gSystemBuilder) {
        TRACE_ERR("No system builder to link \"%s\" to \"%s\"", sourcePath, destinationPath);
        return;
    }
    sParameterLinkingCommand command(sourcePath, sourceMethod, destinationPath, destinationMethod, sync, remove,
                                     false);
    gSystemBuilder->AddLinkCommandToList(command, bidirect);
}
