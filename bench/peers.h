// The peers of the lookup benchmark: other libraries a host could take for
// its texts, given the same texts by the tools that make their catalogs from
// a source file (Debian's packages; see bench/install_peers.sh). A peer whose
// library or tool the build did not find is left out.
#ifndef QVR_BENCH_PEERS_H
#define QVR_BENCH_PEERS_H

#include <cstdint>
#include <string>
#include <vector>

namespace qvrpeers {

struct PeerText {
    uint16_t number;
    std::u16string text;  // no zero unit, no surrogate
};

// Registers "<group>/<peer>/<arg>" for every peer built in: random lookups of
// `numbers` (present ones) in a catalog of `texts` made in `dir`, each
// lookup's text copied into the caller's buffer of `capacity` units, as the
// library's lookup does. Texts are keyed "T" and the number in five digits,
// so that key order is number order.
void AddPeerLookups(const std::string &group, const std::string &arg, const std::string &dir,
                    const std::vector<PeerText> &texts, const std::vector<uint16_t> &numbers, int64_t iterations);

// The peers this build has, for the report.
std::string PeersBuiltIn();

}  // namespace qvrpeers

#endif
