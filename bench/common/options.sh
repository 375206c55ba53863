# Sourced by the bench scripts before they write anything:
#   bench_answer_options USAGE "$@"
# prints USAGE and exits 0 on --help (or -h), and exits 2 with USAGE on the
# standard error on any other argument that starts with '-', so that an
# option is never taken for a folder or a build to work in.
bench_answer_options() {
    local usage=$1 arg
    shift
    for arg in "$@"; do
        case $arg in --help | -h)
            printf '%s\n' "$usage"
            exit 0
            ;;
        esac
    done
    for arg in "$@"; do
        case $arg in -*)
            printf '%s: unknown option %s\n%s\n' "$(basename "$0")" "$arg" "$usage" >&2
            exit 2
            ;;
        esac
    done
}
