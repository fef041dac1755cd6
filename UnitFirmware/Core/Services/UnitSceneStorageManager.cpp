/*
 * Stores each scene as one file in the scenes folder and reads it back, either whole or the header
 * alone. SaveScene writes through a QSaveFile, so the old file stays until the new one is
 * complete. Both load methods leave finding and opening the file to ReadExistingSceneFile and pass
 * it a lambda that does the reading. They clear the caller's object before the read and again
 * after a failed one, so a false result comes with an empty object.
 */
#include "UnitFirmware/Core/Services/UnitSceneStorageManager.h"

#include "UnitFirmware/Core/Services/SceneManager.h"

#include "Common/FileLocations.h"
#include "Common/Scene.h"
#include "TWNet/Core/Trace.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace {
// The returned array is a temporary: use its constData() inside the same call and do not keep the
// pointer.
QByteArray Local(QString const& path) { return path.toLocal8Bit(); }

// Opens the scene file at path and hands it to read, which answers whether it read the file
// whole. False when there is no such file or it does not open (reported).
template <typename Read>
bool ReadExistingSceneFile(QString const& path, Read read)
{
    // A scene that was never saved is an ordinary case, so it is told apart from an open error and
    // not traced.
    if (!QFileInfo::exists(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TRACE_ERR("Could not open file %s", Local(path).constData());
        return false;
    }
    return read(file);
}
} // namespace

cUnitSceneStorageManager::cUnitSceneStorageManager()
{
    QString const directory = cFileLocations::ScenesDirectory();
    if (!QDir(directory).exists() && !QDir().mkpath(directory))
        TRACE_ERR("Unable to create path %s", directory.toLocal8Bit().constData());
}

QString cUnitSceneStorageManager::SceneFilePath(UWORD scene)
{
    // Scene 0 is "Scene 1.dat" and the copy buffer 65532 is "Scene 65533.dat". The sum is an int,
    // so 65535 would give 65536 and not wrap to 0.
    return cFileLocations::ScenesDirectory() + QStringLiteral("Scene %1.dat").arg(int(scene) + 1);
}

bool cUnitSceneStorageManager::HasSceneFile(UWORD scene)
{
    return IsUserScene(scene) || scene == cSceneManager::LOOPBACK_SCENE ||
           scene == cSceneManager::COPY_BUFFER_SCENE;
}

bool cUnitSceneStorageManager::SaveScene(UWORD scene, cScene& data)
{
    if (!HasSceneFile(scene)) {
        // The update base, the undo copy and the current settings live in memory.
        if (!cSceneManager::IsInternalScene(scene))
            TRACE_ERR("SaveScene called with unhandled scene number: %d", int(scene));
        return false;
    }
    QString const directory = QDir(cFileLocations::ScenesDirectory()).absolutePath();
    // mkpath also succeeds for a folder that exists, so this only has work to do when the folder
    // has gone since construction.
    if (!QDir().mkpath(directory)) {
        TRACE_ERR("Unable to create path %s", Local(directory).constData());
        return false;
    }
    // Written beside its final name and moved over it once complete.
    QString const path = SceneFilePath(scene);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        TRACE_ERR("Could not open file %s", Local(path).constData());
        return false;
    }
    // commit() runs only after a complete write, and it is the step that replaces the old file.
    if (!data.WriteSceneFile(file) || !file.commit()) {
        TRACE_ERR("Could not write file %s: %s", Local(path).constData(), Local(file.errorString()).constData());
        file.cancelWriting();
        return false;
    }
    return true;
}

bool cUnitSceneStorageManager::LoadScene(UWORD scene, cScene& data)
{
    QString const path = SceneFilePath(scene);
    data.Reset();
    bool const read = ReadExistingSceneFile(path, [&](QFile& file) {
        if (data.ReadSceneFile(file))
            return true;
        // Never half a scene: what was read before the damage is dropped too.
        TRACE_ERR("Scene file %s is not a complete scene; read as an empty scene", Local(path).constData());
        return false;
    });
    if (!read)
        data.Reset();
    return read;
}

bool cUnitSceneStorageManager::LoadSceneHeader(UWORD scene, cSceneHeader& header)
{
    QString const path = SceneFilePath(scene);
    header.Reset();
    bool const read = ReadExistingSceneFile(path, [&](QFile& file) {
        char version = 0;
        // An empty file fails the length test and is traced as version 0, the starting value. The
        // cast below shows a byte of 0xFF as 255, not -1.
        if (file.read(&version, 1) != 1 || version != 1) {
            TRACE_ERR("Invalid Scene Version: %d", int(UBYTE(version)));
            return false;
        }
        if (header.ReadFileRecord(file))
            return true;
        TRACE_ERR("Scene file %s has no complete header", Local(path).constData());
        return false;
    });
    if (!read)
        header.Reset();
    return read;
}

bool cUnitSceneStorageManager::DeleteScene(UWORD scene)
{
    QString const path = SceneFilePath(scene);
    // No file is already the wanted result, so deleting a scene twice succeeds both times.
    if (!QFileInfo::exists(path))
        return true;
    if (!QFile::remove(path)) {
        TRACE_ERR("Failed to delete file %s", Local(path).constData());
        return false;
    }
    return true;
}
