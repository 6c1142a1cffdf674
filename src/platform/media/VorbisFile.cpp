/*
 * Encodes mono float samples with libvorbis and stores them as one Ogg stream. Samples enter the
 * analysis state in blocks, come out as compressed packets, and the Ogg stream gathers those into
 * pages that go to a partial file. The three header packets must enter the stream before any
 * audio. A failed page write clears `ok`, which ends every later loop, so success and failure
 * share the same teardown before the partial file is renamed or deleted.
 */
#include "platform/media/VorbisFile.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/io/Files.h"

namespace platform {
namespace {

// Quality 0.3 of libvorbis's -0.1..1 scale: a speaking voice stays clear at
// a few kilobytes a second.
constexpr float kQuality = 0.3f;
// Samples handed over per round: 2500 samples go in as 1024, 1024 and 452, then a round of 0
// closes the stream.
constexpr long kBlock = 1024;

// Header and body are separate buffers; a short write of either counts as failure.
bool writePage(std::FILE* out, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out) ==
               static_cast<std::size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out) ==
               static_cast<std::size_t>(page.body_len);
}

}  // namespace

bool WriteOggVorbis(const std::string& path, const std::vector<float>& samples, int rate,
                    std::string* error) {
    const std::string partial = path + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out) {
        if (error)
            *error = "cannot write " + partial;
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    // One channel, variable bitrate. On refusal only `info` and the file exist, so only they are
    // undone here.
    if (vorbis_encode_init_vbr(&info, 1, rate, kQuality) != 0) {
        vorbis_info_clear(&info);
        std::fclose(out);
        deleteFile(partial);
        if (error)
            *error = "vorbis encoder refused the format";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    bool ok = true;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces out a page that is not full, so the audio starts on a fresh page, as Ogg
    // Vorbis requires.
    while (ok && ogg_stream_flush(&stream, &page) != 0)
        ok = writePage(out, page);

    std::size_t at = 0;
    bool ended = false;
    while (ok && !ended) {
        const long count = static_cast<long>(std::min<std::size_t>(kBlock, samples.size() - at));
        if (count == 0) {
            // Zero samples tells the encoder that the input is over, so it marks its last packet
            // as the end. Empty `samples` comes here in the first round.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                buffer[0][i] = samples[at + static_cast<std::size_t>(i)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += static_cast<std::size_t>(count);
        }
        // The encoder holds samples back until it has a whole block, so a round may give no block
        // or several.
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                // A page comes out only once enough packets have gathered; until then they stay in
                // the stream.
                while (ok && ogg_stream_pageout(&stream, &page) != 0) {
                    ok = writePage(out, page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        if (count == 0)
            ended = true;
    }
    while (ok && ogg_stream_flush(&stream, &page) != 0)
        ok = writePage(out, page);

    // Torn down in reverse order of creation, because the block refers to `dsp` and `dsp` to
    // `info`.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Closing comes first in the expression so it happens even after a failure; buffered data can
    // still fail to reach the disk here.
    ok = std::fclose(out) == 0 && ok;
    if (!ok || !renamePath(partial, path)) {
        deleteFile(partial);
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace platform
