// Reads a Standard MIDI File with portSMF and prints its track and event
// counts: the other side of the whole-process load timing in MidiLoadBench.
// allegro.h uses memcpy without including its header.
#include <cstdio>
#include <cstring>

#include <allegro.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: portsmf_read FILE\n");
        return 2;
    }
    Alg_seq seq(argv[1], true);
    if (seq.get_read_error() != alg_no_error) {
        std::fprintf(stderr, "portsmf_read: cannot read %s\n", argv[1]);
        return 1;
    }
    long events = 0;
    for (int i = 0; i < seq.tracks(); ++i) events += seq.track(i)->length();
    std::printf("tracks %d events %ld\n", seq.tracks(), events);
    return 0;
}
