(define (problem c3) (:domain cycle3)
 (:objects a b c - hold)
 (:init (p a) (p b) (p c))
 (:goal (and (q a) (q b) (q c))))
