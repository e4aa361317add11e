/*
 * Encodes interleaved float samples to an Ogg Vorbis file. Open creates the file and writes the
 * headers, Write feeds samples in chunks, and Close ends the stream and syncs it to disk. Drain
 * moves finished blocks from the encoder through packets to pages, and Put writes them out. A
 * failed write sets `failed_`, which makes later Write calls refuse until the next Open. Abandon
 * releases everything and serves the error paths, Close and the destructor alike.
 */
#include "gameplay/OggEncoder.h"

#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <cerrno>
#include <cstring>

struct OggEncoder::State {
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
};

OggEncoder::~OggEncoder() {
    Abandon();
}

bool OggEncoder::Open(const std::string& path, int sampleRate, int channels, float quality,
                      const std::string& title, std::string& error) {
    // Ends a stream still open from an earlier call, so its file and encoder state are not leaked.
    Abandon();
    if (channels < 1 || channels > 2) {
        error = "the encoder takes one or two channels";
        return false;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = std::string("cannot write ") + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    // The parentheses zero the structs. If the settings are refused below, Abandon clears all five
    // although only `vi` has been initialised.
    s_ = new State();
    vorbis_info_init(&s_->vi);
    if (vorbis_encode_init_vbr(&s_->vi, channels, sampleRate, quality) != 0) {
        error = "the encoder refused " + std::to_string(sampleRate) + " Hz";
        Abandon();
        return false;
    }
    channels_ = channels;
    // Must be cleared before the headers are written, as Put reports failure for as long as the
    // flag is set.
    failed_ = false;
    vorbis_comment_init(&s_->vc);
    vorbis_comment_add_tag(&s_->vc, "ENCODER", "tappori import");
    if (!title.empty()) vorbis_comment_add_tag(&s_->vc, "TITLE", title.c_str());
    vorbis_analysis_init(&s_->vd, &s_->vi);
    vorbis_block_init(&s_->vd, &s_->vb);
    ogg_stream_init(&s_->os, 0x7a91);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&s_->vd, &s_->vc, &header, &comment, &code);
    ogg_stream_packetin(&s_->os, &header);
    ogg_stream_packetin(&s_->os, &comment);
    ogg_stream_packetin(&s_->os, &code);
    ogg_page og;
    // Flushing forces the header packets out even though their page is not full, so that audio
    // data begins on a fresh page as the format requires.
    while (ogg_stream_flush(&s_->os, &og) != 0)
        if (!Put(og.header, og.header_len) || !Put(og.body, og.body_len)) break;
    if (failed_) {
        error = "cannot write " + path;
        Abandon();
        return false;
    }
    return true;
}

bool OggEncoder::Put(const unsigned char* data, long size) {
    if (size > 0 && std::fwrite(data, 1, static_cast<size_t>(size), file_) != static_cast<size_t>(size))
        failed_ = true;
    return !failed_;
}

// pageout yields a page only once enough data has gathered. The rest stays in the stream state for
// a later call or for the flush in Close.
bool OggEncoder::Drain() {
    ogg_packet op;
    ogg_page og;
    while (vorbis_analysis_blockout(&s_->vd, &s_->vb) == 1) {
        vorbis_analysis(&s_->vb, nullptr);
        vorbis_bitrate_addblock(&s_->vb);
        while (vorbis_bitrate_flushpacket(&s_->vd, &op)) {
            ogg_stream_packetin(&s_->os, &op);
            while (ogg_stream_pageout(&s_->os, &og) != 0)
                if (!Put(og.header, og.header_len) || !Put(og.body, og.body_len)) return false;
        }
    }
    return !failed_;
}

// Splits 10000 frames into 4096, 4096 and 1808 and sorts each chunk into one buffer per channel;
// in stereo, frame 5 is read from samples 10 and 11. With no frames the loop is skipped, which
// matters because reporting 0 samples to the encoder would end the stream.
bool OggEncoder::Write(const float* interleaved, size_t frames) {
    if (!s_ || failed_) return false;
    constexpr size_t kChunk = 4096;
    for (size_t at = 0; at < frames; at += kChunk) {
        const size_t n = std::min(kChunk, frames - at);
        float** buf = vorbis_analysis_buffer(&s_->vd, static_cast<int>(n));
        for (size_t k = 0; k < n; ++k)
            for (int c = 0; c < channels_; ++c) buf[c][k] = interleaved[(at + k) * channels_ + c];
        vorbis_analysis_wrote(&s_->vd, static_cast<int>(n));
        if (!Drain()) return false;
    }
    return true;
}

bool OggEncoder::Close(std::string& error) {
    if (!s_) {
        error = "the encoder was not open";
        return false;
    }
    // Zero samples marks the end of the stream. Drain then collects the last blocks, and the flush
    // below writes the page that is only partly filled.
    vorbis_analysis_wrote(&s_->vd, 0);
    bool ok = Drain();
    ogg_page og;
    while (ok && ogg_stream_flush(&s_->os, &og) != 0)
        ok = Put(og.header, og.header_len) && Put(og.body, og.body_len);
    // The rename that publishes the file must not overtake its bytes on the way to the disk.
    ok = ok && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    if (!ok) error = std::string("the song could not be written (") + std::strerror(errno) + ")";
    Abandon();
    return ok;
}

// Clears in the reverse order of the set-up, because the block refers to the dsp state and that to
// `vi`. Both pointers end as null, so repeated calls do nothing. The file is closed but stays on
// disk.
void OggEncoder::Abandon() {
    if (s_) {
        ogg_stream_clear(&s_->os);
        vorbis_block_clear(&s_->vb);
        vorbis_dsp_clear(&s_->vd);
        vorbis_comment_clear(&s_->vc);
        vorbis_info_clear(&s_->vi);
        delete s_;
        s_ = nullptr;
    }
    if (file_) std::fclose(file_);
    file_ = nullptr;
}
