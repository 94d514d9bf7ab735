// A face that follows the model its Panamatik LP board runs: while the
// board's firmware runs another model than the calculator was opened as (and
// Show Keys is on), the face shows that model's keys and name.
#pragma once

struct calc_t;

// Shows the running model's keys, or the face's own again when the board
// runs the configured model or Show Keys is off; true when the face changed.
// A rebuild that fails leaves faces, title and the followed model as they
// were.
bool panamatik_follow_model(calc_t* calc);
