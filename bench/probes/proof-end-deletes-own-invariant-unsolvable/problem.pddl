(define (problem s1) (:domain swap) (:init (a)) (:goal (and (a) (b))))
