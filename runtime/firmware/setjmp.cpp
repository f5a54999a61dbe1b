// setjmp and longjmp for the Microsoft x64 calling convention, which the image's C code (libpng's
// error recovery) uses as MinGW's headers declare them: _setjmp(buffer, frame) and
// longjmp(buffer, value). The buffer keeps the registers that a callee must preserve, the stack
// pointer of the caller, the return address and the floating-point control words.
//
//   0 rbx  8 rsp  16 rbp  24 rsi  32 rdi  40 r12  48 r13  56 r14  64 r15  72 rip
//   80 mxcsr  84 x87 control word  96 xmm6 ... 240 xmm15
__asm__(R"(
    .text
    .globl _setjmp
    .p2align 4
_setjmp:
    movq %rbx, 0(%rcx)
    leaq 8(%rsp), %rax
    movq %rax, 8(%rcx)
    movq %rbp, 16(%rcx)
    movq %rsi, 24(%rcx)
    movq %rdi, 32(%rcx)
    movq %r12, 40(%rcx)
    movq %r13, 48(%rcx)
    movq %r14, 56(%rcx)
    movq %r15, 64(%rcx)
    movq (%rsp), %rax
    movq %rax, 72(%rcx)
    stmxcsr 80(%rcx)
    fnstcw 84(%rcx)
    movdqu %xmm6, 96(%rcx)
    movdqu %xmm7, 112(%rcx)
    movdqu %xmm8, 128(%rcx)
    movdqu %xmm9, 144(%rcx)
    movdqu %xmm10, 160(%rcx)
    movdqu %xmm11, 176(%rcx)
    movdqu %xmm12, 192(%rcx)
    movdqu %xmm13, 208(%rcx)
    movdqu %xmm14, 224(%rcx)
    movdqu %xmm15, 240(%rcx)
    xorl %eax, %eax
    ret

    .globl longjmp
    .p2align 4
longjmp:
    movl %edx, %eax
    testl %eax, %eax
    jnz 1f
    movl $1, %eax
1:
    movq 0(%rcx), %rbx
    movq 16(%rcx), %rbp
    movq 24(%rcx), %rsi
    movq 32(%rcx), %rdi
    movq 40(%rcx), %r12
    movq 48(%rcx), %r13
    movq 56(%rcx), %r14
    movq 64(%rcx), %r15
    ldmxcsr 80(%rcx)
    fldcw 84(%rcx)
    movdqu 96(%rcx), %xmm6
    movdqu 112(%rcx), %xmm7
    movdqu 128(%rcx), %xmm8
    movdqu 144(%rcx), %xmm9
    movdqu 160(%rcx), %xmm10
    movdqu 176(%rcx), %xmm11
    movdqu 192(%rcx), %xmm12
    movdqu 208(%rcx), %xmm13
    movdqu 224(%rcx), %xmm14
    movdqu 240(%rcx), %xmm15
    movq 8(%rcx), %rsp
    jmpq *72(%rcx)
)");
