# Bash completion of mxbdevice, installed as share/bash-completion/completions/mxbdevice (or read
# with `source`). Commands, options and their fixed values come from the tool's own --help, so
# they never fall behind it; window titles from `mxbdevice windows` and a window's control names
# from `mxbdevice ui list`, on a device that exists (completing never makes one).

# The device the command line names: --device, else MXB_DEVICE, else the default, found as the
# tool finds it: a relative XDG_DATA_HOME is ignored, and without a HOME that names a folder the
# home is the one the password database gives. Else completing would ask the tool, whose default
# lies elsewhere, and the tool makes its default device on first use.
_mxbdevice_folder() {
    local device=${1:-${MXB_DEVICE:-}} data=${XDG_DATA_HOME:-} home=${HOME:-}
    if [[ -z $device ]]; then
        if [[ $data != /* ]]; then
            [[ $home == /* ]] || home=$(getent passwd "$(id -u)" | cut -d: -f6)
            data=$home/.local/share
        fi
        device=$data/mxbtools/device
    fi
    printf '%s\n' "$device"
}

# Adds to COMPREPLY each candidate (one a line on standard input) that begins with the word.
_mxbdevice_offer() {
    local word=$1 candidate
    while IFS= read -r candidate; do
        [[ -n $candidate && $candidate == "$word"* ]] && COMPREPLY+=("$(printf '%q' "$candidate")")
    done
}

_mxbdevice() {
    local tool=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]}
    local -a device=() given=() words=()
    local device_folder="" i word
    COMPREPLY=()
    # The device folder itself.
    if [[ ${COMP_WORDS[COMP_CWORD - 1]} == --device ]]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
    fi
    # The words before the cursor, --device and its value apart.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == --device ]]; then
            device_folder=${COMP_WORDS[i + 1]:-}
            ((i++))
        elif [[ $word == --device=* ]]; then
            device_folder=${word#--device=}
        else
            given+=("$word")
            [[ $word == -* ]] || words+=("$word")
        fi
    done
    [[ -n $device_folder ]] && device=(--device "$device_folder")

    # The commands as the help lists them: the path, a tab, the usage's words.
    local -a paths
    mapfile -t paths < <("$tool" --help 2>/dev/null | awk '/^Commands:$/ { on = 1; next } /^$/ { on = 0 }
        on && /^  [a-z]/ { sub(/^  /, ""); sub(/  .*/, ""); path = ""; rest = ""
            for (i = 1; i <= NF; ++i) if (rest == "" && $i ~ /^[a-z]+$/) path = path (path == "" ? "" : " ") $i; else rest = rest " " $i
            print path "\t" rest }')

    # The command: the longest path the words begin with.
    local command="" command_words="" taken=0 entry path
    local -a parts
    for entry in "${paths[@]}"; do
        path=${entry%%$'\t'*}
        read -r -a parts <<<"$path"
        if ((${#parts[@]} <= ${#words[@]} && ${#parts[@]} > taken)) &&
            [[ "${words[*]:0:${#parts[@]}}" == "$path" ]]; then
            command=$path
            command_words=${entry#*$'\t'}
            taken=${#parts[@]}
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            _mxbdevice_offer "$cur" < <(printf '%s\n' --device --help --version)
            return
        fi
        # A command's first word, or its second after a group's word.
        local prefix=""
        ((${#words[@]})) && prefix="${words[*]} "
        _mxbdevice_offer "$cur" < <(for entry in "${paths[@]}"; do
            path=${entry%%$'\t'*}
            [[ $path == "$prefix"* ]] || continue
            path=${path#"$prefix"}
            printf '%s\n' "${path%% *}"
        done | sort -u)
        return
    fi

    # The command's options, each with its value's placeholder ("--format tsv|json").
    local -a options
    # shellcheck disable=SC2086 # a path is one or two words
    mapfile -t options < <("$tool" $command --help 2>/dev/null |
        sed -n 's/^  \(-h, \)\{0,1\}\(--[a-z-]*\)\( [^ ]*\)\{0,1\}  .*/\2\3/p')
    local option placeholder
    # The placeholder of the value an option takes, "" for a flag.
    _mxbdevice_value_of() {
        for option in "${options[@]}"; do
            [[ ${option%% *} == "$1" && $option == *" "* ]] && printf '%s\n' "${option#* }"
        done
    }
    # Past the command's words: which word the cursor is at among the positional ones, and
    # whether it is an option's value.
    local position=0 value_of="" skip=$taken
    for word in "${given[@]}"; do
        if ((skip > 0)) && [[ $word != -* ]]; then
            ((skip--))
            continue
        fi
        if [[ -n $value_of ]]; then
            value_of=""
        elif [[ $word == -*=* ]]; then
            :
        elif [[ $word == -* ]]; then
            [[ -n $(_mxbdevice_value_of "$word") ]] && value_of=$word
        else
            ((position++))
        fi
    done
    if [[ -n $value_of ]]; then
        placeholder=$(_mxbdevice_value_of "$value_of")
        if [[ $placeholder =~ ^[a-z0-9]+(\|[a-z0-9]+)+$ ]]; then
            _mxbdevice_offer "$cur" < <(tr '|' '\n' <<<"$placeholder")
        else
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        fi
        return
    fi
    if [[ $cur == -* ]]; then
        _mxbdevice_offer "$cur" < <(for option in "${options[@]}"; do printf '%s\n' "${option%% *}"; done)
        return
    fi

    # A positional word: what the command's usage names at this place.
    local -a placeholders
    read -r -a placeholders <<<"${command_words//[\[\]]/}"
    ((position < ${#placeholders[@]})) || return
    placeholder=${placeholders[position]}
    local folder
    folder=$(_mxbdevice_folder "$device_folder")
    case $placeholder in
    WINDOW | TITLE)
        [[ -e $folder/device.db ]] || return
        _mxbdevice_offer "$cur" < <("$tool" "${device[@]}" windows --format tsv 2>/dev/null |
            awk -F '\t' 'NR > 1 && $3 == "" { print $5 }' | sort -u)
        ;;
    CONTROL)
        [[ -e $folder/device.db ]] || return
        _mxbdevice_offer "$cur" < <("$tool" "${device[@]}" ui list "${words[taken + position - 1]}" 2>/dev/null |
            sed -n 's/^control index=[0-9]* name=\([^ ]\{1,\}\) .*/\1/p')
        ;;
    FILE* | *.png | *.ics)
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        ;;
    *)
        if [[ $placeholder =~ ^[a-z]+(\|[a-z]+)+$ ]]; then
            _mxbdevice_offer "$cur" < <(tr '|' '\n' <<<"$placeholder")
        fi
        ;;
    esac
}

complete -F _mxbdevice mxbdevice
