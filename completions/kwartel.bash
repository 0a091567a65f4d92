# bash completion for kwartel
#
# The options and the fixed values they take; the option word for the first
# word that is not an option (the words are searched for without regard to
# case: offered in capitals, or in small letters when the typed start is
# small); nothing for the words after it, which the program ignores.
_kwartel_options="--help -h --version --format --list --output -o --summary
--area-code --area-code-unknown --only-base-area --mark-base-area --speed
--only-max-speed --only-new --only-24h --drop-no-number --only-keyword
--mark-keyword --protocol --emulation --password-file --script --telix-folder
--existing --by-hand --"

# The options whose value is the next word.
_kwartel_with_value=" --format --list --output -o --summary --area-code --area-code-unknown --speed "
_kwartel_with_value+="--only-keyword --mark-keyword --protocol --emulation --password-file --script "
_kwartel_with_value+="--telix-folder --existing "

# The fixed values of an option, one a line; nothing for a free one.
_kwartel_values() {
    case $1 in
        --format) printf '%s\n' telix export offline csv json syncterm qodem ;;
        --speed) printf '%s\n' 1200 2400 9600 14400 19200 28800 ;;
        --protocol) printf '%s\n' ASCII 'Cis Quick B' Kermit Modem7 SEAlink Telink X-Modem \
            1k-XModem G-1k-XModem 'Y-Modem (Batch)' 'Y-Modem G' Zmodem Quit ;;
        --emulation) printf '%s\n' TTY ANSI-BBS VT102 VT52 AVATAR ANSI ;;
        --existing) printf '%s\n' replace stop rename= ;;
        --area-code-unknown) printf '%s\n' continue ;;
    esac
}

_kwartel() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    # The words before this one: after "--" only words; an option with a
    # value takes the next word (or, as --name=value, bash splits it at the
    # "=" into three words); the first other word is the option word.
    local i word ended=0 wordGiven=0 pending=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $pending ]]; then
            [[ $word == "=" ]] || pending=""
            continue
        fi
        if ((ended)); then
            wordGiven=1
        elif [[ $word == "--" ]]; then
            ended=1
        elif [[ $_kwartel_with_value == *" $word "* ]]; then
            pending=$word
        elif [[ $word != -* || $word == - ]]; then
            wordGiven=1
        fi
    done
    [[ $cur == "=" && -n $pending ]] && cur=""

    if [[ -n $pending ]]; then
        case $pending in
            --list | --output | -o | --summary | --password-file)
                COMPREPLY=($(compgen -f -- "$cur")) ;;
            --telix-folder)
                COMPREPLY=($(compgen -d -- "$cur")) ;;
            *)
                local value IFS=$'\n'
                for value in $(_kwartel_values "$pending"); do
                    [[ ${value,,} == "${cur,,}"* ]] && COMPREPLY+=("$(printf '%q' "$value")")
                done
                # rename= is followed by the name, not a blank.
                [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
                ;;
        esac
        return 0
    fi
    if ((!ended)) && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$_kwartel_options" -- "$cur"))
        return 0
    fi
    ((wordGiven)) && return 0

    local words="EDIT CSV JSON SYNCTERM QODEM OFFLINE EXPORT"
    [[ $cur == [a-z]* ]] && words=${words,,}
    COMPREPLY=($(compgen -W "$words" -- "$cur"))
    return 0
}
complete -F _kwartel kwartel
