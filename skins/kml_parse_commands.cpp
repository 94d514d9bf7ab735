// Command lists of scan codes and button hooks. Nested "ifflag" and
// "ifpressed" lists are parsed with an explicit stack of open lists, so the
// nesting depth is bounded by the parse stack, not by the C++ call stack.
#include <vector>

#include "core/util/diagnostics.h"
#include "skins/kml_parse_state.h"

namespace {

struct open_list_t {
  kml_command_t* node;  // the ifflag or ifpressed node, none for the outer list
  kml_command_t* head;
  kml_command_t* tail;
  bool in_else;
  size_t list_mark;  // parse stack depth where the list started
  size_t node_mark;  // depth where the node's statement started
};

void append(open_list_t* list, kml_command_t* node) {
  if (list->tail != nullptr)
    list->tail->next = node;
  else
    list->head = node;
  list->tail = node;
}

kml_command_t* new_command(int32_t kind, int32_t value, int32_t target) {
  kml_command_t* c = static_cast<kml_command_t*>(alloc_zeroed(sizeof(kml_command_t)));
  c->kind = kind;
  c->value = value;
  c->map_target = target;
  return c;
}

int32_t simple_kind(kml_token_t token) {
  switch (token) {
    case KT_PRESS: return KML_CMD_PRESS;
    case KT_RELEASE: return KML_CMD_RELEASE;
    case KT_SETFLAG: return KML_CMD_SETFLAG;
    case KT_RESETFLAG: return KML_CMD_RESETFLAG;
    case KT_MENUITEM: return KML_CMD_MENUITEM;
    default: return 0;
  }
}

// One command that holds no list; false after a reported error.
bool simple_command(kml_parser_t* p, open_list_t* list) {
  kml_token_t token = kml_peek(p);
  int32_t key, value;
  if (token == KT_MAP) {
    if (!kml_take(p) || !kml_expect_key(p, &key) || !kml_expect_number(p, &value)) return false;
    append(list, new_command(KML_CMD_MAP, key, value));
    return true;
  }
  if (!kml_keyword_numbers(p, 1, &value)) return false;
  append(list, new_command(simple_kind(token), value, 0));
  return true;
}

}  // namespace

bool kml_commands(kml_parser_t* p, kml_command_t** out) {
  std::vector<open_list_t> open;
  open.push_back({nullptr, nullptr, nullptr, false, p->depth, 0});
  for (;;) {
    open_list_t* top = &open.back();
    kml_token_t token = kml_peek(p);
    if (token == KT_IFFLAG || token == KT_IFPRESSED) {
      size_t node_mark = p->depth;
      int32_t flag;
      if (!kml_keyword_numbers(p, 1, &flag)) break;
      kml_command_t* node = new_command(token == KT_IFFLAG ? KML_CMD_IFFLAG : KML_CMD_IFPRESSED, flag, 0);
      open.push_back({node, nullptr, nullptr, false, p->depth, node_mark});
      continue;
    }
    if (token == KT_MAP || simple_kind(token) != 0) {
      size_t mark = p->depth;
      if (!simple_command(p, top)) break;
      kml_reduce(p, mark);
      continue;
    }
    // The lookahead ends the open list, which needs at least one command.
    if (top->head == nullptr) {
      kml_syntax_error(p);
      break;
    }
    kml_reduce(p, top->list_mark);
    if (top->node == nullptr) {
      *out = top->head;
      return true;
    }
    if (top->in_else)
      top->node->else_list = top->head;
    else
      top->node->then_list = top->head;
    top->head = top->tail = nullptr;
    if (token == KT_ELSE && !top->in_else) {
      if (!kml_take(p)) break;
      top->in_else = true;
      top->list_mark = p->depth;
      continue;
    }
    if (!kml_expect(p, KT_END)) break;
    kml_command_t* node = top->node;
    size_t node_mark = top->node_mark;
    open.pop_back();
    append(&open.back(), node);
    kml_reduce(p, node_mark);
  }
  // A reported error: free every list still open and their pending nodes.
  for (const open_list_t& list : open) {
    kml_command_list_free(list.head);
    kml_command_list_free(list.node);
  }
  return false;
}
