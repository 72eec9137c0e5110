#pragma once
// The web share (2080) and the IP share (2081) as the preferences
// "enablewebshare" and "enableipshare" say: made on first use, kept for the
// run. The start-up and the settings windows' OK apply them.
namespace net {

class WebShareServer;
class IpShareServer;

WebShareServer &webShare();
IpShareServer &ipShare();

// Starts a server whose preference is set and stops one whose preference
// is cleared. A server that cannot listen says so once, with its port and
// the cause (Server::Error).
void applySharing();

} // namespace net
