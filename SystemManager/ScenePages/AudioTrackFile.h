#pragma once
// Whether a file chosen for upload is a track the unit can play, told before anything is sent:
// the unit keeps whatever it is given as a track, and finds out only when it is started. A WAV
// file is read the way the unit's WAV decoder reads it (its chunk walk, its limits and the
// sample formats it converts), so that a file refused here is one the unit would stay silent
// on, and one let through is one it plays. MP3 and FLAC files are played by other means on
// the unit; they are only checked to be what their names say.
#include <QString>

namespace nAudioTrackFile
{
// Why the unit could not play the file (a sentence part such as "it is not a WAV file"), or an
// empty text when it can. FLAC files count only where the unit plays them.
QString WhyUnplayable(QString const& path, bool flacPlayable);
// The same for a WAV file, whatever its name.
QString WhyUnplayableWav(QString const& path);
} // namespace nAudioTrackFile
