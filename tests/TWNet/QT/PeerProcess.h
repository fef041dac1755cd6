#pragma once
// The twnet_peer helper program, run as a child process and talked to over its stdin and
// stdout.
#include "HelperProcess.h"
#include "TransportHelpers.h"

#include <gtest/gtest.h>

class cPeerProcess : public cHelperProcess
{
public:
    explicit cPeerProcess(QStringList const& arguments) : cHelperProcess("twnet_peer", arguments) {}
};
