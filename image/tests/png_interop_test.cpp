// PNGs written by the system's libpng decode here to the same pixels, and
// ours decode with libpng to the pixels we gave.
#ifdef VL_HAVE_REFERENCE_CODECS
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "image/png/png_decode.h"
#include "image/png/png_encode.h"
#include "image/tests/png_test_util.h"

using namespace codec_test;

namespace {

struct ref_mode_t {
  int color_type, depth;
  bool trns;
};

// Colour types 4 and 6 have no tRNS case because they carry alpha in their pixels. The one RGB
// case with tRNS has depth 8, and libpng_write relies on that when it builds the key.
const ref_mode_t all_modes[] = {
    {0, 1, false}, {0, 2, false}, {0, 4, false}, {0, 8, false}, {0, 16, false}, {0, 2, true}, {0, 16, true},
    {2, 8, false}, {2, 16, false}, {2, 8, true}, {3, 1, false}, {3, 2, false}, {3, 4, true}, {3, 8, true},
    {4, 8, false}, {4, 16, false}, {6, 8, false}, {6, 16, false},
};

// The pointer given to png_set_write_fn comes back through png_get_io_ptr; here it is the output
// vector. libpng calls this many times, so data is appended.
void write_to_vector(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<bytes_t*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

struct reader_t {
  const bytes_t* in;
  size_t pos;
};

void read_from_vector(png_structp png, png_bytep data, png_size_t n) {
  auto* r = static_cast<reader_t*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp in libpng_read, so the copy below runs only
  // when n bytes remain.
  if (r->pos + n > r->in->size()) png_error(png, "read past the end");
  std::memcpy(data, r->in->data() + r->pos, n);
  r->pos += n;
}

// Samples per pixel by PNG colour type; a palette pixel is a single index.
unsigned channels(int type) { return type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : 4; }

// A picture in libpng's layout (rows padded to whole bytes) with libpng's help.
struct ref_image_t {
  uint32_t w, h;
  ref_mode_t mode;
  bytes_t rows;  // h rows of row_bytes
  size_t row_bytes;
  // Stays 0 for types other than 3, which makes the palette loops run zero times.
  int palette_size;
};

ref_image_t random_image(uint32_t w, uint32_t h, ref_mode_t m, uint32_t seed) {
  ref_image_t img{w, h, m, {}, 0, 0};
  unsigned bpp = channels(m.color_type) * m.depth;
  // Rounded up to whole bytes per row: 37 pixels at one bit take 5 bytes, with 3 padding bits.
  img.row_bytes = ((size_t)w * bpp + 7) / 8;
  img.rows = random_bytes(img.row_bytes * h, seed);
  // Below depth 8 the palette has one entry for every possible index, so random bits are valid as
  // they are. Depth 8 has just 200 entries, and the bytes are reduced to 0 to 199 below.
  if (m.color_type == 3) img.palette_size = m.depth == 8 ? 200 : (1 << m.depth);
  if (m.color_type == 3 && m.depth == 8) {
    for (auto& b : img.rows) b = (uint8_t)(b % img.palette_size);
  }
  // Make runs of a repeated pixel so that the key and the filters see equal values.
  for (size_t i = img.row_bytes; i + 8 < img.rows.size(); i += 97) std::memcpy(&img.rows[i], &img.rows[0], 8);
  return img;
}

// Writes the picture with libpng and returns the file bytes. On a libpng error it records a test
// failure and returns an empty vector, which the decoder under test then refuses.
bytes_t libpng_write(const ref_image_t& img, int interlace) {
  bytes_t out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, where setjmp then gives a nonzero value; the write
  // structures are freed on this path too.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write";
    return {};
  }
  png_set_write_fn(png, &out, write_to_vector, nullptr);
  png_set_IHDR(png, info, img.w, img.h, img.mode.depth, img.mode.color_type, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Offering all filters lets libpng vary them from line to line, so the decoder has to undo more
  // than one kind. Palette pictures keep libpng's default.
  if (img.mode.color_type != 3) png_set_filter(png, 0, PNG_ALL_FILTERS);
  std::vector<png_color> palette(img.palette_size);
  std::vector<png_byte> alphas(img.palette_size);
  for (int i = 0; i < img.palette_size; i++) {
    // The casts wrap modulo 256: entry 7 has red 259, stored as 3.
    palette[i] = png_color{(png_byte)(i * 37), (png_byte)(255 - i), (png_byte)(i * 7)};
    // Alphas climb by 51 to 255 at entry 5 and then wrap, 306 to 50 at entry 6, so transparent,
    // partial and opaque entries all occur.
    alphas[i] = (png_byte)(i * 51);
  }
  if (img.mode.color_type == 3) png_set_PLTE(png, info, palette.data(), img.palette_size);
  if (img.mode.trns) {
    png_color_16 key = {};
    const uint8_t* p = img.rows.data();  // the first pixel's value becomes the key
    if (img.mode.color_type == 0) {
      unsigned d = img.mode.depth;
      // A key is given as a sample value, not as a byte. Depth 16 joins two bytes, high byte
      // first; below 8 the first pixel is in the top bits, so 0xB4 at depth 2 gives 0xB4 >> 6 = 2.
      key.gray = d == 16 ? (png_uint_16)(p[0] << 8 | p[1]) : d == 8 ? p[0] : (png_uint_16)(p[0] >> (8 - d));
    } else if (img.mode.color_type == 2) {
      key.red = p[0];
      key.green = p[1];
      key.blue = p[2];
    }
    // Palettes get alphas for half the entries plus one, 9 of 16 or 101 of 200, so the remaining
    // entries test the opaque default. The other types pass a count of 0 and use the key.
    png_set_tRNS(png, info, alphas.data(), img.mode.color_type == 3 ? img.palette_size / 2 + 1 : 0, &key);
  }
  png_write_info(png, info);
  std::vector<png_bytep> rows(img.h);
  // libpng takes non-const row pointers, but writing only reads through them.
  for (uint32_t y = 0; y < img.h; y++) rows[y] = const_cast<png_bytep>(img.rows.data() + y * img.row_bytes);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Decodes with libpng into RGBA 8 (expand = 1) or the file's own rows.
bool libpng_read(const bytes_t& file, bool expand, bytes_t* pixels, uint32_t* w, uint32_t* h, int* type, int* depth) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  // Errors, including those raised by read_from_vector, land here and become a false result.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  reader_t r{&file, 0};
  png_set_read_fn(png, &r, read_from_vector);
  png_read_info(png, info);
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  *type = png_get_color_type(png, info);
  *depth = png_get_bit_depth(png, info);
  if (expand) {
    // Asked before the transformations are set up, while the info still describes the file: alpha
    // comes either from the colour type or from a tRNS chunk.
    bool alpha = (*type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // Expansion turns palette indices into RGB, widens small grey samples to 8 bits and makes
    // alpha from tRNS. The next calls keep the high byte of 16-bit samples and turn grey into RGB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Pictures without alpha get a fourth byte of 255, so the result has four bytes per pixel in
    // every case.
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  // Must come after the transformations and before png_get_rowbytes, which otherwise gives the row
  // size of the file and not of the converted rows.
  png_read_update_info(png, info);
  size_t row_bytes = png_get_rowbytes(png, info);
  pixels->assign(row_bytes * *h, 0);
  rows.resize(*h);
  for (uint32_t y = 0; y < *h; y++) rows[y] = pixels->data() + y * row_bytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Drops the padding bits at row ends: the codec's layout.
bytes_t pack_rows(const bytes_t& rows, uint32_t w, uint32_t h, unsigned bpp) {
  // Input rows start on byte boundaries, while output pixels follow each other without a gap, so
  // only the total is rounded up.
  size_t row_bytes = ((size_t)w * bpp + 7) / 8;
  bytes_t out(((size_t)w * h * bpp + 7) / 8, 0);
  size_t ob = 0;
  for (uint32_t y = 0; y < h; y++) {
    // ob runs on across rows while ib restarts at each row's first byte. With 3 one-bit pixels per
    // row, the first bit of row 1 moves from input bit 8 to output bit 3.
    for (size_t b = 0; b < (size_t)w * bpp; b++, ob++) {
      size_t ib = y * row_bytes * 8 + b;
      // PNG packs the leftmost pixel into the high bits, hence 7 - ib % 8 for reading and 0x80 >>
      // for writing.
      if ((rows[ib / 8] >> (7 - ib % 8)) & 1) out[ob / 8] |= (uint8_t)(0x80 >> (ob % 8));
    }
  }
  return out;
}

}  // namespace

TEST(PngInterop, LibpngFilesDecodeIdentically) {
  // The last size takes several pieces of rows where the conversion to 8 bits
  // works in the decoded buffer.
  const uint32_t sizes[][2] = {{1, 1}, {3, 5}, {37, 23}, {64, 9}, {301, 250}};
  uint32_t seed = 100;
  for (const ref_mode_t& m : all_modes) {
    for (int interlace = 0; interlace <= 1; interlace++) {
      for (const auto& size : sizes) {
        // A new seed for each picture gives the sizes and modes different pixels.
        ref_image_t img = random_image(size[0], size[1], m, seed++);
        bytes_t file = libpng_write(img, interlace);
        std::string what = "type " + std::to_string(m.color_type) + " depth " + std::to_string(m.depth) +
                           (m.trns ? " tRNS" : "") + (interlace ? " Adam7 " : " ") + std::to_string(size[0]) + "x" +
                           std::to_string(size[1]);
        // The file's own layout.
        decoded_t own = decode_png(file, 0, 0);
        ASSERT_EQ(own.error, 0u) << what;
        EXPECT_EQ(own.file_mode.color_type, (uint32_t)m.color_type) << what;
        // libpng's padded rows are packed first, since the codec returns pixels without padding
        // between rows.
        EXPECT_TRUE(own.pixels == pack_rows(img.rows, img.w, img.h, channels(m.color_type) * m.depth)) << what;
        // RGBA 8 against libpng's expansion.
        decoded_t rgba = decode_png(file);
        ASSERT_EQ(rgba.error, 0u) << what;
        bytes_t ref;
        uint32_t w, h;
        int type, depth;
        ASSERT_TRUE(libpng_read(file, true, &ref, &w, &h, &type, &depth)) << what;
        // Exact equality, so both decoders must agree on how 16-bit samples are cut to 8 bits and
        // on the colour kept under a transparent key.
        EXPECT_TRUE(rgba.pixels == ref) << what;
        // RGB 8: the same without alpha.
        decoded_t rgb = decode_png(file, PNG_COLOR_RGB, 8);
        ASSERT_EQ(rgb.error, 0u) << what;
        bytes_t ref_rgb;
        // Copies three bytes of every four, leaving out the alpha.
        for (size_t i = 0; i + 4 <= ref.size(); i += 4) ref_rgb.insert(ref_rgb.end(), &ref[i], &ref[i] + 3);
        EXPECT_TRUE(rgb.pixels == ref_rgb) << what;
      }
    }
  }
}

TEST(PngInterop, OurFilesDecodeIdenticallyWithLibpng) {
  // Raw layouts written as they are, every type, depth, interlace and filter choice.
  uint32_t seed = 500;
  for (const ref_mode_t& m : all_modes) {
    for (int interlace = 0; interlace <= 1; interlace++) {
      for (uint32_t filter : {0u, 4u, 5u, 7u}) {
        // The trns flag is not used in this test: modes that carry it are written without
        // transparency and simply add another random picture.
        ref_image_t img = random_image(29, 11, m, seed++);
        unsigned bpp = channels(m.color_type) * m.depth;
        // The encoder takes pixels without row padding, so the padded test rows are packed before
        // the call.
        bytes_t raw = pack_rows(img.rows, img.w, img.h, bpp);
        png_state_t s;
        png_state_init(&s);
        // Turned off so that the file keeps the requested type and depth, which are compared after
        // reading.
        s.encoder.auto_color = 0;
        s.encoder.filter_choice = filter;
        s.encoder.zero_filter_for_palette = 0;
        s.info.interlace_method = (uint32_t)interlace;
        // Raw and file side get the same layout and palette, so indices go through unchanged and
        // can be compared as bits.
        for (png_color_mode_t* cm : {&s.raw, &s.info.color}) {
          cm->color_type = (uint32_t)m.color_type;
          cm->bit_depth = (uint32_t)m.depth;
          for (int i = 0; i < img.palette_size; i++) png_palette_add(cm, (uint8_t)i, (uint8_t)(i * 3), 9, 255);
        }
        uint8_t* out = nullptr;
        size_t n = 0;
        std::string what = "type " + std::to_string(m.color_type) + " depth " + std::to_string(m.depth) +
                           (interlace ? " Adam7" : "") + " filter " + std::to_string(filter);
        ASSERT_EQ(png_encode(&out, &n, raw.data(), img.w, img.h, &s), 0u) << what;
        png_state_cleanup(&s);
        bytes_t file(out, out + n);
        png_free(out);
        bytes_t rows;
        uint32_t w, h;
        int type, depth;
        // Without expansion libpng returns the file's own samples, the form the raw pixels were
        // given in.
        ASSERT_TRUE(libpng_read(file, false, &rows, &w, &h, &type, &depth)) << what;
        EXPECT_EQ(type, m.color_type) << what;
        EXPECT_EQ(depth, m.depth) << what;
        // libpng pads its rows again, so they are packed before the comparison.
        EXPECT_TRUE(pack_rows(rows, w, h, bpp) == raw) << what;
      }
    }
  }
}

TEST(PngInterop, AutomaticLayoutsKeepThePixels) {
  // RGBA 8 pictures of different kinds: the encoder picks grey, palette, key or
  // alpha layouts, and libpng's RGBA expansion gives the original back.
  const uint32_t w = 40, h = 30;
  // The lambdas capture nothing, so they convert to plain function pointers.
  struct picture_t {
    const char* what;
    uint32_t (*pixel)(uint32_t x, uint32_t y);
  };
  // Pixels are 0xAARRGGBB words. Few colours has 4 red steps by 3 blue steps, 12 in all. Colour
  // key has 5 transparent columns in one colour and 35 x 30 = 1050 distinct opaque colours, none
  // equal to the key and too many for a palette. Alpha ramp goes from 0 to 234 in steps of 6
  // across the columns.
  const picture_t pictures[] = {
      {"black and white", [](uint32_t x, uint32_t y) { return ((x ^ y) & 1) ? 0xFFFFFFFFu : 0xFF000000u; }},
      {"grey levels", [](uint32_t x, uint32_t y) { uint32_t v = (x * 6 + y) & 255; return 0xFF000000u | v * 0x010101u; }},
      {"few colours", [](uint32_t x, uint32_t y) { return 0xFF000000u | ((x / 10) * 0x400000u) | ((y / 10) * 0x40u); }},
      {"colour key", [](uint32_t x, uint32_t y) { return (x < 5) ? 0x00123456u : 0xFF000000u | (x * 0x10305u + y); }},
      {"alpha ramp", [](uint32_t x, uint32_t y) { return (x * 6u << 24) | (y * 0x050301u); }},
      {"photo-like", [](uint32_t x, uint32_t y) { return 0xFF000000u | ((x * x + y * 3) * 0x9E3779B1u >> 8); }},
  };
  for (const picture_t& p : pictures) {
    bytes_t rgba(w * h * 4);
    for (uint32_t y = 0; y < h; y++) {
      for (uint32_t x = 0; x < w; x++) {
        uint32_t v = p.pixel(x, y);
        uint8_t* q = &rgba[(y * w + x) * 4];
        // Splits the word into the R, G, B, A byte order the encoder is given.
        q[0] = (uint8_t)(v >> 16);
        q[1] = (uint8_t)(v >> 8);
        q[2] = (uint8_t)v;
        q[3] = (uint8_t)(v >> 24);
      }
    }
    // A transparent pixel's colour is not kept; compare those by alpha only.
    for (int interlace = 0; interlace <= 1; interlace++) {
      // A new state for each encode keeps the automatic layout choice at its initial setting; only
      // the interlace method is changed.
      png_state_t s;
      png_state_init(&s);
      s.info.interlace_method = (uint32_t)interlace;
      uint8_t* out = nullptr;
      size_t n = 0;
      ASSERT_EQ(png_encode(&out, &n, rgba.data(), w, h, &s), 0u) << p.what;
      png_state_cleanup(&s);
      bytes_t file(out, out + n);
      png_free(out);
      bytes_t back;
      uint32_t bw, bh;
      int type, depth;
      ASSERT_TRUE(libpng_read(file, true, &back, &bw, &bh, &type, &depth)) << p.what;
      // Confirms four bytes per pixel before the loop indexes both buffers with the same offset.
      ASSERT_EQ(back.size(), rgba.size());
      for (size_t i = 0; i < rgba.size(); i += 4) {
        // Reached by the key columns and by column 0 of the alpha ramp, where only the alpha must
        // survive.
        if (rgba[i + 3] == 0) {
          EXPECT_EQ(back[i + 3], 0) << p.what;
        } else {
          ASSERT_TRUE(std::equal(back.begin() + i, back.begin() + i + 4, rgba.begin() + i)) << p.what << " pixel " << i / 4;
        }
      }
    }
  }
}
#endif
