/*
 * Wraps optional member functions of the neighbour classes in free function templates, so that
 * callers compile whether or not a class has them. The traits in detail find out at compile time
 * whether a call is well formed, and if constexpr then keeps either the real call or a fallback.
 * Commands with a bool result log through Missing when the pointer is null or the method is
 * absent, while the status and progress queries quietly give zero or false. No state is kept here:
 * a command starts a transfer, and the matching queries follow it.
 */
#pragma once
// What a show-file save or restore asks of its neighbours: the audio playback backend (the
// unit's stored tracks), the custom-controller configuration transfer client and the
// monitoring object. Each call goes straight to the neighbour's operation; a neighbour that
// does not offer the operation (yet) answers "not done" with an error logged, so that the
// save or restore stops cleanly instead of waiting for a report that never comes.
#include "TWNet/Core/Trace.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <type_traits>
#include <utility>

namespace nShowFileNeighbours {

namespace detail {
// The primary template is the answer "no"; the partial specialisation below wins only when the
// expression inside void_t compiles for T. If T lacks the method, substitution fails without an
// error and false_type stays. declval<T&> gives a non-const object, so const and non-const methods
// both count, but an inaccessible one does not.
template <typename T, typename = void>
struct sHasDownloadAllAudio : std::false_type {};
template <typename T>
struct sHasDownloadAllAudio<T, std::void_t<decltype(std::declval<T&>().DownloadAllAudio(QString()))>>
    : std::true_type {};

template <typename T, typename = void>
struct sHasDownloadAllAudioStatus : std::false_type {};
// The int(...) around the call is part of the test: the result must convert explicitly to int, as
// an enum does. A void method leaves the trait false.
template <typename T>
struct sHasDownloadAllAudioStatus<T, std::void_t<decltype(int(std::declval<T&>().DownloadAllAudioStatus()))>>
    : std::true_type {};

template <typename T, typename = void>
struct sHasDownloadAllAudioProgress : std::false_type {};
template <typename T>
struct sHasDownloadAllAudioProgress<T, std::void_t<decltype(int(std::declval<T&>().DownloadAllAudioProgress()))>>
    : std::true_type {};

template <typename T, typename = void>
struct sHasUploadFilesToUnit : std::false_type {};
template <typename T>
struct sHasUploadFilesToUnit<
    T, std::void_t<decltype(bool(std::declval<T&>().UploadFilesToUnit(QStringList(), false, false)))>>
    : std::true_type {};

template <typename T, typename = void>
struct sHasUploadingFiles : std::false_type {};
template <typename T>
struct sHasUploadingFiles<T, std::void_t<decltype(bool(std::declval<T&>().uploadingFiles()))>> : std::true_type {};

template <typename T, typename = void>
struct sHasFilesRemaining : std::false_type {};
template <typename T>
struct sHasFilesRemaining<T, std::void_t<decltype(int(std::declval<T&>().filesRemaining()))>> : std::true_type {};

template <typename T, typename = void>
struct sHasFileProgress : std::false_type {};
template <typename T>
struct sHasFileProgress<T, std::void_t<decltype(double(std::declval<T&>().fileProgress()))>> : std::true_type {};

template <typename T, typename = void>
struct sHasDeleteAllTracks : std::false_type {};
// The result type is not tested, so a void method qualifies.
template <typename T>
struct sHasDeleteAllTracks<T, std::void_t<decltype(std::declval<T&>().deleteAllTracks())>> : std::true_type {};

template <typename T, typename = void>
struct sHasDownloadConfig : std::false_type {};
template <typename T>
struct sHasDownloadConfig<T, std::void_t<decltype(bool(std::declval<T&>().DownloadConfig(QString())))>>
    : std::true_type {};

template <typename T, typename = void>
struct sHasUploadConfig : std::false_type {};
template <typename T>
struct sHasUploadConfig<T, std::void_t<decltype(bool(std::declval<T&>().UploadConfig(QString())))>>
    : std::true_type {};

template <typename T, typename = void>
struct sHasDownloadProgress : std::false_type {};
template <typename T>
struct sHasDownloadProgress<T, std::void_t<decltype(double(std::declval<T&>().DownloadProgress()))>>
    : std::true_type {};

template <typename T, typename = void>
struct sHasUploadProgress : std::false_type {};
template <typename T>
struct sHasUploadProgress<T, std::void_t<decltype(double(std::declval<T&>().UploadProgress()))>> : std::true_type {};

template <typename T, typename = void>
struct sHasUnitHasConfig : std::false_type {};
template <typename T>
struct sHasUnitHasConfig<T, std::void_t<decltype(bool(std::declval<T&>().unitHasConfig()))>> : std::true_type {};

template <typename T, typename = void>
struct sHasClearMonitoringPoint : std::false_type {};
template <typename T>
struct sHasClearMonitoringPoint<T, std::void_t<decltype(std::declval<T&>().ClearMonitoringPoint())>>
    : std::true_type {};

// The pointer converts to QObject here, so the wrappers that call this need a T derived from
// QObject. A null pointer is logged as "(none)" instead of being asked for its meta-object.
inline void Missing(QObject const* neighbour, char const* operation)
{
    TRACE_ERR("%s offers no %s", neighbour ? neighbour->metaObject()->className() : "(none)", operation);
}
} // namespace detail

// ---- audio playback backend

// Number of tracks in the backend's track list (its "trackList" model); 0 without one.
inline int TrackCount(QObject const* backend)
{
    if (!backend)
        return 0;
    // A property that does not exist gives an invalid QVariant, whose value<QObject*>() is null.
    QObject const* list = backend->property("trackList").value<QObject*>();
    if (!list)
        return 0;
    if (auto const* model = qobject_cast<QAbstractItemModel const*>(list))
        return model->rowCount();
    // A list object that is not an item model is asked for its "count" property; without one,
    // toInt() gives 0.
    return list->property("count").toInt();
}

// True means only that the request was handed over; how the download goes has to be read from
// DownloadAllAudioStatus.
template <typename T>
bool DownloadAllAudio(T* backend, QString const& folder)
{
    if constexpr (detail::sHasDownloadAllAudio<T>::value) {
        if (backend) {
            backend->DownloadAllAudio(folder);
            return true;
        }
    } else {
        (void)folder;
    }
    // Reached when T has no such method, and also when it has one but backend is null.
    detail::Missing(backend, "audio download");
    return false;
}

// 1 running, 2 finished, 3 failed, 0 without a download.
template <typename T>
int DownloadAllAudioStatus(T* backend)
{
    if constexpr (detail::sHasDownloadAllAudioStatus<T>::value)
        return backend ? int(backend->DownloadAllAudioStatus()) : 0;
    else
        return 0;
}

template <typename T>
int DownloadAllAudioProgress(T* backend)
{
    if constexpr (detail::sHasDownloadAllAudioProgress<T>::value)
        return backend ? int(backend->DownloadAllAudioProgress()) : 0;
    else
        return 0;
}

// The backend's own answer is passed on, so false can mean its refusal as well as a missing
// backend or method; only the missing case is logged here.
template <typename T>
bool UploadFilesToUnit(T* backend, QStringList const& paths, bool replace, bool countUsedSpace)
{
    if constexpr (detail::sHasUploadFilesToUnit<T>::value) {
        if (backend)
            return bool(backend->UploadFilesToUnit(paths, replace, countUsedSpace));
    } else {
        (void)paths;
        (void)replace;
        (void)countUsedSpace;
    }
    detail::Missing(backend, "track upload");
    return false;
}

template <typename T>
bool UploadingFiles(T* backend)
{
    if constexpr (detail::sHasUploadingFiles<T>::value)
        return backend && bool(backend->uploadingFiles());
    else
        return false;
}

template <typename T>
int FilesRemaining(T* backend)
{
    // No backend, no such method and nothing left all read as 0, so the value alone does not prove
    // that an upload took place.
    if constexpr (detail::sHasFilesRemaining<T>::value)
        return backend ? int(backend->filesRemaining()) : 0;
    else
        return 0;
}

template <typename T>
double FileProgress(T* backend)
{
    if constexpr (detail::sHasFileProgress<T>::value)
        return backend ? double(backend->fileProgress()) : 0.0;
    else
        return 0.0;
}

template <typename T>
bool DeleteAllTracks(T* backend)
{
    if constexpr (detail::sHasDeleteAllTracks<T>::value) {
        if (backend) {
            // No result is looked at: the true below says that the call was made, not that the
            // tracks are gone.
            backend->deleteAllTracks();
            return true;
        }
    }
    detail::Missing(backend, "track deletion");
    return false;
}

// ---- custom-controller configuration transfer client

template <typename T>
bool UnitHasCustomControllerConfig(T* client)
{
    if (!client)
        return false;
    // A class with the method is asked directly; otherwise the Qt property of the same name is
    // read at run time, so a client known only as a QObject works too. A property that does not
    // exist reads as false.
    if constexpr (detail::sHasUnitHasConfig<T>::value)
        return bool(client->unitHasConfig());
    else
        return client->property("unitHasConfig").toBool();
}

template <typename T>
bool DownloadConfig(T* client, QString const& folder)
{
    if constexpr (detail::sHasDownloadConfig<T>::value) {
        if (client)
            return bool(client->DownloadConfig(folder));
    } else {
        (void)folder;
    }
    detail::Missing(client, "configuration download");
    return false;
}

template <typename T>
bool UploadConfig(T* client, QString const& folder)
{
    // A client that is present answers for itself: cCustomControllerConfigTransferClient returns
    // false while another transfer runs, and that is not logged here.
    if constexpr (detail::sHasUploadConfig<T>::value) {
        if (client)
            return bool(client->UploadConfig(folder));
    } else {
        (void)folder;
    }
    detail::Missing(client, "configuration upload");
    return false;
}

template <typename T>
double DownloadProgress(T* client)
{
    if constexpr (detail::sHasDownloadProgress<T>::value)
        return client ? double(client->DownloadProgress()) : 0.0;
    else
        return 0.0;
}

template <typename T>
double UploadProgress(T* client)
{
    if constexpr (detail::sHasUploadProgress<T>::value)
        return client ? double(client->UploadProgress()) : 0.0;
    else
        return 0.0;
}

// ---- monitoring object

template <typename T>
void ClearMonitoringPoint(T* monitoring)
{
    // There is no result and no log entry, so a caller cannot tell a cleared point from a null
    // object or a class without the method.
    if constexpr (detail::sHasClearMonitoringPoint<T>::value) {
        if (monitoring)
            monitoring->ClearMonitoringPoint();
    } else {
        (void)monitoring;
    }
}

} // namespace nShowFileNeighbours
