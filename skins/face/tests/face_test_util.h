// Writing face files for tests and reading back their load messages.
#pragma once
#include <string>

#include "skins/face/face.h"
#include "skins/tests/skin_files.h"

// The header and the least a face needs to load: a regular font (any 12
// bytes; the skins' tests install no font layer), a display with digits and
// one key, all inside a 400 x 300 face. Its last line is line 6.
inline const char* face_test_base() {
  return "face 1\nsize 400 300\nfont regular \"f.ttf\"\ndisplay 10 10 200 50 #000000 #ffffff\n"
         "digits 2 20 20 20 30\nkey 1 10 100 40 30 cover 5 95 50 40\n";
}

struct face_test_files {
  skin_files files{"face_test"};
  face_test_files() { files.write("f.ttf", "0123456789abcdef"); }
  // Loads text as a face; the message (without the path and its colon)
  // goes to *message, "" on success.
  face_t* load(const std::string& text, std::string* message, const char* name = "t.face") {
    std::string path = files.write(name, text);
    char error[512] = "";
    face_t* face = face_load(path.c_str(), error, sizeof error);
    std::string e = error;
    if (e.rfind(path + ":", 0) == 0) e = e.substr(path.size() + 1);
    *message = e;
    return face;
  }
  std::string error_of(const std::string& text) {
    std::string message;
    face_destroy(load(text, &message));
    return message;
  }
};
