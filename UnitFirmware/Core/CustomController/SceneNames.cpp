#include "UnitFirmware/Core/CustomController/SceneNames.h"

#include "UnitFirmware/Core/Services/UnitSceneManager.h"
#include "UnitFirmware/Core/Services/UnitSceneStorageManager.h"

#include "Common/Scene.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <cstring>

namespace CustomController {

// The manager's own answer holds a rename of the scene it is working on before it is saved.
cSceneNames::cSceneNames(cUnitSceneManager* sceneManager)
    : cNetObject(OBJECT_NAME, NUMBER_OF_PARAMETERS), mSceneManager(sceneManager)
{
    if (sceneManager)
        mLookup = [sceneManager](UWORD scene) { return QByteArray::fromStdString(sceneManager->GetSceneName(scene)); };
    else
        mLookup = &cSceneNames::StoredSceneName;
}

cSceneNames::cSceneNames(tNameLookup lookup) : cNetObject(OBJECT_NAME, NUMBER_OF_PARAMETERS), mLookup(std::move(lookup))
{
}

cSceneNames::~cSceneNames() { Unregister(); }

QByteArray cSceneNames::StoredSceneName(UWORD scene)
{
    cSceneHeader header;
    cUnitSceneStorageManager().LoadSceneHeader(scene, header);   // no file: the default, empty name
    return header.GetName().toUtf8();
}

void cSceneNames::ConnectToSceneManager()
{
    if (!gSystemBuilder)
        return;
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand(SCENE_MANAGER_NAME, SCENE_MANAGER_HEADER_CHANGED_METHOD, GetName(),
                                 PARAMETER_BASE + HEADER_CHANGED_PARAMETER, false),
        false);
}

void cSceneNames::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod == PARAMETER_BASE + HEADER_CHANGED_PARAMETER) {
        SceneHeaderChanged(message);
        return;
    }
    cNetObject::EntrypointMessage(message);
}

QByteArray const& cSceneNames::CachedName(UWORD scene)
{
    auto it = mNames.find(scene);
    if (it == mNames.end())
        it = mNames.emplace(scene, mLookup ? mLookup(scene) : QByteArray()).first;
    return it->second;
}

void cSceneNames::SendName(UWORD connectionId, UWORD handle, UWORD method, QByteArray const& name)
{
    mOutgoing.SetLength(static_cast<UWORD>(name.size() + 1));
    std::memcpy(mOutgoing.GetDataBuffer(), name.constData(), size_t(name.size()));
    mOutgoing.GetDataBuffer()[name.size()] = 0;
    mOutgoing.mConnectionId = connectionId;
    mOutgoing.mDestination = handle;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = method;
}

void cSceneNames::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    UWORD const first = PARAMETER_BASE + FIRST_NAME_PARAMETER;
    if (sourceMethod < first || sourceMethod >= first + NUMBER_OF_USER_SCENES) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    SendName(connectionId, handle, destinationMethod, CachedName(UWORD(sourceMethod - first)));
    SyscallSendMessage(mOutgoing);
}

void cSceneNames::SceneHeaderChanged(cTWNetMessage const& message)
{
    if (message.GetLength() != 2) {
        TRACE_ERR("%s: header change of %d bytes, 2 expected; ignored", GetName(), int(message.GetLength()));
        return;
    }
    UWORD const scene = message.GetDataBufferUWORD(0);
    auto it = mNames.find(scene);
    if (it == mNames.end())
        return;   // nobody has asked for this name
    QByteArray const name = mLookup ? mLookup(scene) : QByteArray();
    if (name == it->second)
        return;
    it->second = name;
    UWORD const method = UWORD(PARAMETER_BASE + FIRST_NAME_PARAMETER + scene);
    SendName(LOCAL_CONNECTION_ID, GetHandle(), method, name);
    InformOtherObjects(mOutgoing);
}

} // namespace CustomController
