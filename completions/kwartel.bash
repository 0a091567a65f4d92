# bash completion for kwartel
#
# Only the first parameter counts, and it is searched for the option words
# without regard to case: the words are offered in capitals, or in small
# letters when the typed start is small. --help, -h and --version are
# answered only as spelled here.
_kwartel() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    ((COMP_CWORD == 1)) || return 0
    local words="EDIT CSV JSON SYNCTERM QODEM OFFLINE EXPORT"
    [[ $cur == [a-z]* ]] && words=${words,,}
    COMPREPLY=($(compgen -W "$words --help -h --version" -- "$cur"))
    return 0
}
complete -F _kwartel kwartel
