#pragma once
// Every backend of the mixer pages, for the code that builds them.
#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/AssignGridBackend.h"
#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/ChannelStripBackend.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/IOGridBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/SceneCrossfadeBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/MixerPages/ZoneInputCrossBackend.h"
#include "SystemManager/MixerPages/ZoneZoneCrossBackend.h"
