# windows_args FOLDER ARG...: fills the array windows_argv with the
# arguments, each path among them turned into the Windows path that Wine
# shows for it (the Unix root is drive Z:, '/' becomes '\'). Paths are
# absolute ones that exist or hold a second '/', and relative ones (to
# FOLDER) that exist and hold a '/' or end in .kml or .lod; everything else
# (options such as /console or /model:15c, calculator names) stays as it is.
windows_args() {
  local folder=$1 arg full lower
  shift
  windows_argv=()
  for arg in "$@"; do
    full=
    lower=${arg,,}
    case $arg in
      /*/*) full=$arg ;;
      /*) [ -e "$arg" ] && full=$arg ;;
      -*) ;;
      */*) [ -e "$folder/$arg" ] && full=$folder/$arg ;;
      *) case $lower in
           *.kml | *.lod) [ -e "$folder/$arg" ] && full=$folder/$arg ;;
         esac ;;
    esac
    if [ -n "$full" ]; then
      full=$(realpath -m -- "$full")
      windows_argv+=("Z:${full//\//\\}")
    else
      windows_argv+=("$arg")
    fi
  done
}
